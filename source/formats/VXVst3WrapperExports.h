#pragma once

// Windows only: included before anything else into the framework's VST3
// wrapper source (a compile option set in source/CMakeLists.txt). The VST3
// headers mark the module's factory function for export; the wrapper's own
// factory function is renamed and wrapped by VXVst3ProcessGuard.cpp, whose
// GetPluginFactory is the one the DLL must export. An empty mark in this one
// source keeps the wrapper's function out of the DLL's export table, while
// InitDll and ExitDll, which the wrapper marks directly, stay exported.

#include <pluginterfaces/base/fplatform.h>

#undef SMTG_EXPORT_SYMBOL
#define SMTG_EXPORT_SYMBOL
