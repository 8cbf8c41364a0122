// A tiny component for the component-loading tests: one entry point with a known answer.
extern "C" __attribute__((visibility("default"))) int ProbeAnswer(int question) { return question + 42; }
