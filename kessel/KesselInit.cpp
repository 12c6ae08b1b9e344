// Placeholder until the start-up code lands.
extern "C" void InitKesselDLL() {}
