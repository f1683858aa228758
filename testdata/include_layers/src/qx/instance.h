// The host layer: included from below by wrong_include.h.
