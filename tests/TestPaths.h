// Where the tests and benchmarks find the source tree, the build tree and the programs built beside
// them. The paths are compiled into one generated source file, so no other compile command names
// this checkout and a second clone of the same commit compiles to the same objects.
#pragma once

namespace idlerig {

const char* SourceDir();            // the checkout's top folder
const char* BuildDir();             // this build's top folder
const char* CMakeProgram();         // the cmake that configured this build
const char* DevServerProgram();     // idlerig-devserver, "" when the server is not built
const char* GameProgram();          // idlerig, "" when not built
const char* SaveLoopProgram();      // the save-loop child of the persistence kill test
const char* EconomyReportProgram(); // idlerig-economy-report, "" when not built

} // namespace idlerig
