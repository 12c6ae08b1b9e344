/*
 * Keeps the process-wide engine and launcher choices in file statics and works out each program
 * anew on every call, so a changed setting counts from the next job start.
 */
#include "host/engine/EngineSettings.h"

#include <cstdlib>

#include "host/plinth/SettingsStore.h"

namespace {
std::string s_Program;
std::vector<std::string> s_Extra;
}  // namespace

std::string GetEngineProgram() {
  if (!s_Program.empty()) return s_Program;
  AString stored = SettingsStore::GetDesktopStore().ReadString(0, L"Engine", L"Program", AString());
  if (!stored.empty()) return stored.ToUtf8();
  // An unset variable gives null, from which no std::string may be built; the empty result makes
  // StartJobs refuse the jobs.
  const char* env = std::getenv("KESSEL_ENGINE");
  return env ? std::string(env) : std::string();
}

void SetEngineProgram(const std::string& path) { s_Program = path; }
// Refers to the static itself, so a later Set call invalidates iterators a caller still holds.
const std::vector<std::string>& GetEngineExtraArguments() { return s_Extra; }
void SetEngineExtraArguments(std::vector<std::string> args) { s_Extra = std::move(args); }

namespace {
std::string s_Mpirun;
std::vector<std::string> s_MpirunArgs;
}  // namespace

std::string GetMpirunProgram() {
  if (!s_Mpirun.empty()) return s_Mpirun;
  AString stored = SettingsStore::GetDesktopStore().ReadString(0, L"Engine", L"Mpirun", AString());
  // Having no slash, this default makes FindLauncher search the PATH; a stored "/opt/x/mpirun" is
  // used as it is.
  return stored.empty() ? std::string("mpirun") : stored.ToUtf8();
}

void SetMpirunProgram(const std::string& path) { s_Mpirun = path; }
const std::vector<std::string>& GetMpirunArguments() { return s_MpirunArgs; }
void SetMpirunArguments(std::vector<std::string> args) { s_MpirunArgs = std::move(args); }
