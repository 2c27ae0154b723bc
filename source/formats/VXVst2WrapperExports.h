#pragma once

// Windows only: included before anything else into the framework's VST 2.4
// wrapper source (a compile option set in source/CMakeLists.txt). The wrapper
// marks its entry point for export, and that entry point is renamed and
// wrapped by VXVst2Entry.cpp, whose VSTPluginMain is the one the DLL must
// export. MinGW spells __declspec (x) as __attribute__ ((x)); with dllexport
// read as "used" in this one source, the wrapper's function stays out of the
// DLL's export table.

#define dllexport used
