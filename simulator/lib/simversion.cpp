// Simulator identity: the version text every output of the simulator reports.
extern const char *const SIMversion = "3f4";
