// SimulationDataBase: the solver input of one run, written as "design.data".
// The base holds the machine and resource settings of the run in its block
// "SimData"; products derive from it and add the design's solver data (the
// solver-side boundaries, the sweeps) to the same block.
//
//   CMySimData data;                       // a product's derived class
//   instance->FillSimulationData(&data);
//   io::CToken_ostream out(dir + L"design.data", 256);
//   out << data;                           // "SimData" with every key
//
// Keys, in order: "Local", "ServerMachine", "ServerDir", "ProductV",
// "CanSolveDistributed", "DistributedSolveCapacity", "MemLimitSoftKBytes",
// "MemLimitHardKBytes". A missing or bad key reads as 1, the others are
// still read.
#pragma once

#include <cstdint>

#include "host/appframe/DataExchangeContext.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class SimulationDataBase : public io::CStreamio_block_object {
public:
  SimulationDataBase();
  // Copies the eight stored values; the copy gets a fresh context.
  SimulationDataBase(const SimulationDataBase& other);
  SimulationDataBase& operator=(const SimulationDataBase& other);
  ~SimulationDataBase() override = default;

  void SetServerInfo(bool local, const AString& serverMachine, const AString& productText, const AString& serverDir);
  AString GetItemName() const override { return L"SimData"; }
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

  bool IsLocal() const { return mLocal; }
  const AString& GetServerMachine() const { return mServerMachine; }
  const AString& GetServerDir() const { return mServerDir; }
  const AString& GetProductText() const { return mProductText; }

  // Where the design's writers put referenced files and cache files.
  CDataExchangeContext& GetDataExchangeContext() { return mContext; }
  const CDataExchangeContext& GetDataExchangeContext() const { return mContext; }
  void SetDataExchangeContext(const CDataExchangeContext& context) { mContext = context; }

  AString mProductText;
  AString mServerMachine;
  AString mServerDir;
  bool mLocal = true;
  bool mCanSolveDistributed = false;
  int mDistributedSolveCapacity = 0;
  long mMemLimitSoftKBytes = 0;
  long mMemLimitHardKBytes = 0;

private:
  CDataExchangeContext mContext;
};
