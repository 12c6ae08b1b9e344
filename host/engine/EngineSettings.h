// Which program runs analyses. It is the host's setting, never project data:
// the process-wide choice (SetEngineProgram), else the desktop settings
// store's section "Engine", key "Program", else $KESSEL_ENGINE.
//
//   SetEngineProgram("/opt/kessel/bin/kessel-engine");
//   SetEngineExtraArguments({"--delay-ms", "20"});   // appended to every run's arguments
#pragma once

#include <string>
#include <vector>

std::string GetEngineProgram();
// Empty goes back to the settings store and the environment.
void SetEngineProgram(const std::string& path);
const std::vector<std::string>& GetEngineExtraArguments();
void SetEngineExtraArguments(std::vector<std::string> args);

// The launcher of distributed jobs: the process-wide choice, else the
// settings store's section "Engine", key "Mpirun", else "mpirun" found on
// the PATH; and the arguments put before "-np" (say "--oversubscribe").
std::string GetMpirunProgram();
void SetMpirunProgram(const std::string& path);
const std::vector<std::string>& GetMpirunArguments();
void SetMpirunArguments(std::vector<std::string> args);
