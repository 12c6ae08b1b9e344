/*
 * Holds the machine and resource settings of one solver run and passes them through a single
 * routine, DoDataExchange, for both reading and writing, so the two directions share keys and
 * order. Copying and assigning carry over the stored settings but not the data exchange context,
 * which each object keeps as its own.
 */
#include "kessel/solution/SimulationDataBase.h"

SimulationDataBase::SimulationDataBase() : mContext(1, AString(), AString()) {}

SimulationDataBase::SimulationDataBase(const SimulationDataBase& other)
    : io::CStreamio_block_object(other),
      mProductText(other.mProductText),
      mServerMachine(other.mServerMachine),
      mServerDir(other.mServerDir),
      mLocal(other.mLocal),
      mCanSolveDistributed(other.mCanSolveDistributed),
      mDistributedSolveCapacity(other.mDistributedSolveCapacity),
      mMemLimitSoftKBytes(other.mMemLimitSoftKBytes),
      mMemLimitHardKBytes(other.mMemLimitHardKBytes),
      mContext(1, AString(), AString()) {}

// Leaves mContext alone: the target keeps the context it had, while the copy constructor starts a
// new one.
SimulationDataBase& SimulationDataBase::operator=(const SimulationDataBase& other) {
  if (this == &other) return *this;
  mProductText = other.mProductText;
  mServerMachine = other.mServerMachine;
  mServerDir = other.mServerDir;
  mLocal = other.mLocal;
  mCanSolveDistributed = other.mCanSolveDistributed;
  mDistributedSolveCapacity = other.mDistributedSolveCapacity;
  mMemLimitSoftKBytes = other.mMemLimitSoftKBytes;
  mMemLimitHardKBytes = other.mMemLimitHardKBytes;
  return *this;
}

// The product text comes before the directory here; both are strings, so a swapped pair would
// still compile.
void SimulationDataBase::SetServerInfo(bool local, const AString& serverMachine, const AString& productText,
                                       const AString& serverDir) {
  mLocal = local;
  mServerMachine = serverMachine;
  mProductText = productText;
  mServerDir = serverDir;
}

io::ReadError SimulationDataBase::DoDataExchange(io::CBlock& block, bool reading) {
  io::ReadError status = 0;
  // Remembers a failure without stopping: after a bad "ServerDir" the five later keys are still
  // exchanged, and their zero results do not erase the error.
  auto note = [&](io::ReadError r) {
    if (r != 0) status = r;
  };
  note(io::DoDataExchange(block, reading, L"Local", mLocal));
  note(io::DoDataExchange(block, reading, L"ServerMachine", mServerMachine));
  note(io::DoDataExchange(block, reading, L"ServerDir", mServerDir));
  note(io::DoDataExchange(block, reading, L"ProductV", mProductText));
  note(io::DoDataExchange(block, reading, L"CanSolveDistributed", mCanSolveDistributed));
  note(io::DoDataExchange(block, reading, L"DistributedSolveCapacity", mDistributedSolveCapacity));
  note(io::DoDataExchange(block, reading, L"MemLimitSoftKBytes", mMemLimitSoftKBytes));
  note(io::DoDataExchange(block, reading, L"MemLimitHardKBytes", mMemLimitHardKBytes));
  // Reduced to 0 or 1 before RecordError, so the recorded and returned values agree.
  if (status != 0) status = 1;
  RecordError(status);
  return status;
}
