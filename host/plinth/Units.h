// Units of the host: one table for the whole system (being written).
#pragma once

class IQuorraApplication;

class Units {
public:
  // Prepares the unit table for the application; answers whether it is ready.
  static bool InitializeUnits(IQuorraApplication* app);
};
