// CGlobalBoundData: the design-wide boundary settings a product keeps in its
// store (written as the block "GlobalBoundData"). The base has no values.
#pragma once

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
};
