// Values with units and expressions over design variables (being written).
#pragma once

class IQuorraApplication;

class Value {
public:
  // Prepares the value system for the application; answers whether it is ready.
  static bool InitializeValues(IQuorraApplication* app);
};
