// CGlobalBoundData: the design-wide boundary settings a product keeps in its
// store (written as the block "GlobalBoundData"). The base has no values.
#pragma once

#include <memory>
#include <vector>

#include "host/plinth/Block.h"

class Value;

class CGlobalBoundData : public io::CStreamio_block_object {
public:
  ~CGlobalBoundData() override = default;
  AString GetItemName() const override { return L"GlobalBoundData"; }
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override { return io::k_Read; }
  // Appends the settings' values.
  virtual void GetValues(std::vector<Value*>& values) {}
  // A copy of the product's type (the base copies nothing: it has no values).
  virtual std::unique_ptr<CGlobalBoundData> Clone() const { return std::make_unique<CGlobalBoundData>(); }
  // Takes the other's settings through the stored form; false when it does
  // not read back.
  bool AssignFrom(const CGlobalBoundData& other) {
    io::CBlock block(GetItemName());
    if (!other.Write(block)) return false;
    return Read(block) == io::k_Read;
  }
};
