// kessel-demo: starts the host, loads libkessel as the host application does and
// walks through what the library offers, one numbered step at a time.
//
//   kessel-demo [--out DIR] [--lib PATH] [--sample PATH]
//   kessel-demo --link-partner FD [--lib PATH] [--sample PATH]
//
// The second form is the partner application of a data link: it loads the
// libraries quietly and serves link requests for the sample product on the
// socket FD until the other side closes it (exit 0; 1 for a damaged request
// or a failed start, said on standard error).
//
// Everything it prints also goes to DIR/kessel-demo.log; the message window
// ends up in DIR/messages.txt. A failing step says why on standard error and
// stops the run with exit code 1; a bad command line exits with 2. To add a
// step, write a function taking the DemoContext and add it to kSteps; a step
// that fails returns ctx.Fail(reason).

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/appframe/QuorraApp.h"
#include "host/engine/EngineSettings.h"
#include "host/mfc/ResourceModule.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/SettingsStore.h"
#include "host/viewkit/StringLoading.h"
#include "demo/SampleModule.h"
#include "demo/product/SampleProduct.h"
#include "demo/product/StepFiles.h"

namespace fs = std::filesystem;

#ifndef KESSEL_LIBRARY_PATH
#define KESSEL_LIBRARY_PATH "libkessel.so"
#endif
#ifndef KESSEL_SAMPLE_PATH
#define KESSEL_SAMPLE_PATH "libkesselsample.so"
#endif
#ifndef KESSEL_INSTALLED_LIBRARY
#define KESSEL_INSTALLED_LIBRARY "../lib/libkessel.so"
#endif
#ifndef KESSEL_INSTALLED_SAMPLE
#define KESSEL_INSTALLED_SAMPLE "../lib/libkesselsample.so"
#endif

namespace {

// The library's exported entry points, as the host resolves them.
using InitKesselDLLFn = void();
using InitializeKesselFn = bool(QuorraApplication*);
using GetAppMessageManagerFn = QuorraMessageManager*();
using GetKesselInstanceFn = HINSTANCE();
// C++ names of the library's accessors.
constexpr const char* kGetAppMessageManager = "_Z20GetAppMessageManagerv";
constexpr const char* kGetKesselInstance = "_Z17GetKesselInstancev";

// An installed demo opens the libraries installed with it (`installed` is
// relative to the program's folder), even while its build tree still exists;
// a demo in the build tree opens the ones built beside it.
std::string DefaultModulePath(const char* installed, const char* built) {
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path candidate = program.parent_path() / installed;
    if (fs::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
  }
  return built;
}

struct Options {
  fs::path out = "kessel-demo-out";
  std::string library = DefaultModulePath(KESSEL_INSTALLED_LIBRARY, KESSEL_LIBRARY_PATH);
  std::string sample = DefaultModulePath(KESSEL_INSTALLED_SAMPLE, KESSEL_SAMPLE_PATH);
  int linkPartnerFd = -1;
};

// What the steps share.
struct DemoContext {
  Options options;
  fs::path outDir;
  std::ofstream log;
  std::unique_ptr<QuorraApp> app;
  void* library = nullptr;
  void* sample = nullptr;

  // Prints a line to the console and the log.
  void Say(const std::string& line) {
    std::cout << line << '\n';
    log << line << '\n';
  }
  void Say(const AString& line) { Say(line.ToUtf8()); }
  void Say(const char* line) { Say(std::string(line)); }
  // A failure: the reason goes to standard error and the log; answers false.
  bool Fail(const std::string& reason) {
    std::cerr << "kessel-demo: " << reason << '\n';
    log << "  error: " << reason << '\n';
    return false;
  }
  bool Fail(const AString& reason) { return Fail(reason.ToUtf8()); }
  bool Fail(const char* reason) { return Fail(std::string(reason)); }
  // Something the run can do without: said on standard error and in the log,
  // and the step goes on.
  void Warn(const std::string& what) {
    std::cerr << "kessel-demo: warning: " << what << '\n';
    log << "  warning: " << what << '\n';
  }
  void Warn(const AString& what) { Warn(what.ToUtf8()); }
  void Warn(const char* what) { Warn(std::string(what)); }
  template <class F>
  F* Resolve(const char* name) {
    void* p = library ? dlsym(library, name) : nullptr;
    if (!p) Fail(std::string("cannot resolve ") + name + " in " + options.library);
    return reinterpret_cast<F*>(p);
  }
};

// Writes `text` into `file`; on failure `error` says which file and why
// ("cannot write F: reason"), once.
bool WriteTextFile(const fs::path& file, const std::string& text, std::string& error) {
  return WriteTextFile_G(file, text, error);
}

// ---- Steps -------------------------------------------------------------------

bool StartHost(DemoContext& ctx) {
  ctx.app = std::make_unique<QuorraApp>();
  ctx.app->GetMessageManager()->SetPostListener([&ctx](const QuorraMessageManager::WindowEntry& e) {
    ctx.Say(AString(L"  [message window] ") + e.text);
  });
  ctx.Say(AString(L"  application object: ") + ctx.app->GetName());
  // Analyses run in the engine program installed (or built) beside the demo,
  // unless the desktop settings or $KESSEL_ENGINE name another.
  if (GetEngineProgram().empty()) SetEngineProgram(DefaultModulePath("kessel-engine", KESSEL_ENGINE_PATH));
  ctx.Say("  engine program: " + GetEngineProgram());
  return true;
}

bool LoadLibrary(DemoContext& ctx) {
  ctx.Say("  dlopen " + ctx.options.library);
  ctx.library = dlopen(ctx.options.library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!ctx.library) {
    const char* why = dlerror();
    return ctx.Fail(std::string("cannot load the library: ") + (why ? why : "unknown reason"));
  }
  auto* instance = ctx.Resolve<GetKesselInstanceFn>(kGetKesselInstance);
  if (!instance) return false;
  ctx.Say("  entry point ran: the library is linked into the resource chain " +
          std::to_string(AfxGetModuleState()->CountLibraries(instance())) + " time(s)");
  return true;
}

bool CallInitKesselDLL(DemoContext& ctx) {
  auto* init = ctx.Resolve<InitKesselDLLFn>("InitKesselDLL");
  auto* instance = ctx.Resolve<GetKesselInstanceFn>(kGetKesselInstance);
  if (!init || !instance) return false;
  init();
  ctx.Say("  InitKesselDLL() done: resource chain links of the library now " +
          std::to_string(AfxGetModuleState()->CountLibraries(instance())));
  for (const MessageLibraryRegistration& r : GetMessageLibraryRegistrations())
    ctx.Say(AString::Formatted(L"  registered message library %d \"%s\"", r.number, r.name));
  for (int number : {30000, 37000})
    if (CountMessageLibraryRegistrations(number) == 0)
      return ctx.Fail("InitKesselDLL did not register message library " + std::to_string(number));
  return true;
}

bool CallInitializeKessel(DemoContext& ctx) {
  auto* initialize = ctx.Resolve<InitializeKesselFn>("InitializeKessel");
  auto* getManager = ctx.Resolve<GetAppMessageManagerFn>(kGetAppMessageManager);
  if (!initialize || !getManager) return false;
  QuorraMessageManager* before = getManager();
  bool ok = initialize(ctx.app.get());
  ctx.Say(std::string("  message manager before InitializeKessel: ") + (before ? "set" : "none"));
  ctx.Say(std::string("  InitializeKessel(app) answered ") + (ok ? "true" : "false"));
  bool same = getManager() == ctx.app->GetMessageManager();
  ctx.Say(std::string("  the library reaches the application's message manager: ") + (same ? "yes" : "no"));
  if (!ok) return ctx.Fail("InitializeKessel(app) answered false");
  if (before != nullptr) return ctx.Fail("the library had a message manager before InitializeKessel");
  if (!same) return ctx.Fail("the library does not reach the application's message manager");
  return true;
}

bool ShowStrings(DemoContext& ctx) {
  for (unsigned id : {18056u, 18052u, 18048u}) {
    AString text = i18n::LoadAString(id);
    ctx.Say(AString::Formatted(L"  string %u: \"%s\"", id, text));
    if (text.empty()) return ctx.Fail("string " + std::to_string(id) + " is missing from the library's string table");
  }
  AString formatted;
  i18n::Format(formatted, 18036, AString(L"Setup1"));
  ctx.Say(AString(L"  string 18036 formatted with \"Setup1\": ") + formatted);
  return true;
}

bool PostMessage(DemoContext& ctx) {
  auto* getManager = ctx.Resolve<GetAppMessageManagerFn>(kGetAppMessageManager);
  QuorraMessageManager* mm = getManager ? getManager() : nullptr;
  if (!mm) return ctx.Fail("the library has no message manager");
  QuorraMessage msg(QuorraMessage::k_Error, 30000, 197, 0, 6, L"Design DemoDesign", L"", false);
  msg.AddArg(L"DemoDesign", 0);
  msg.AddArg(L"Failed to start simulation.", 1);
  mm->PostQuorraMessage(msg);
  QuorraMessage note(QuorraMessage::k_Note, 5, 10134, 5156, 4, L"Design DemoDesign", L"", false);
  note.AddArg(L"Local Machine", 0);
  mm->PostQuorraMessage(note);

  std::string window, error;
  for (const AString& line : mm->GetMessageWindowLines()) window += line.ToUtf8() + '\n';
  if (!WriteTextFile(ctx.outDir / "messages.txt", window, error)) return ctx.Fail(error);
  ctx.Say("  message window written to messages.txt");
  return true;
}

// The run count is kept in the user's settings file. Nothing is lost by not
// counting runs, so a settings file the store will not change (one of a newer
// version, one it cannot write) is a warning, and the run goes on.
bool UseSettings(DemoContext& ctx) {
  SettingsStore& store = SettingsStore::GetDesktopStore();
  store.SetErrorReporter([&ctx](const AString& e) { ctx.Say(AString(L"  settings: ") + e); });
  ctx.Say(AString(L"  settings file: ") + store.GetFilePath());
  int runs = store.ReadInt(0, L"kessel-demo", L"Runs", 0) + 1;
  if (!store.WriteInt(0, L"kessel-demo", L"Runs", runs)) {
    ctx.Warn(AString(L"the run count is not kept in the settings: ") + store.GetLastError());
    return true;
  }
  if (store.ReadInt(0, L"kessel-demo", L"Runs", 0) != runs) {
    ctx.Warn("the settings store did not keep the run count");
    return true;
  }
  ctx.Say(AString::Formatted(L"  this is run %d of kessel-demo with these settings", runs));
  return true;
}

bool UnloadLibrary(DemoContext& ctx) {
  auto* instance = ctx.Resolve<GetKesselInstanceFn>(kGetKesselInstance);
  if (!instance) return false;
  HINSTANCE me = instance();
  ctx.Say("  resource chain links before unloading: " + std::to_string(AfxGetModuleState()->CountLibraries(me)));
  dlclose(ctx.library);
  ctx.library = nullptr;
  ctx.Say("  after dlclose: " + std::to_string(AfxGetModuleState()->CountLibraries(me)));
  return true;
}

struct Step {
  const char* title;
  bool (*run)(DemoContext&);
};

// The sample product module edits ports through the project's command executor.
bool RunSampleModule(DemoContext& ctx) {
  std::ostringstream out;
  int rc = RunCommandDemo(out, ctx.library);
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) ctx.Say("  " + line);
  if (rc != 0) return ctx.Fail("the command scenario of the sample module failed (code " + std::to_string(rc) + ")");
  std::string error;
  if (!WriteTextFile(ctx.outDir / "command-demo.txt", out.str(), error)) return ctx.Fail(error);
  ctx.Say("  written to command-demo.txt");
  return true;
}

// The sample product module links libkessel; loading it after the host has
// initialised the library is the order a product module meets in practice.
bool RunSampleProduct(DemoContext& ctx) {
  ctx.Say("  dlopen " + ctx.options.sample);
  ctx.sample = dlopen(ctx.options.sample.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!ctx.sample) {
    const char* why = dlerror();
    return ctx.Fail(std::string("cannot load the sample product module: ") + (why ? why : "unknown reason"));
  }
  using GetStepsFn = int(const SampleStep**);
  auto* getSteps = reinterpret_cast<GetStepsFn*>(dlsym(ctx.sample, "GetSampleProductSteps"));
  if (!getSteps) {
    dlclose(ctx.sample);
    ctx.sample = nullptr;
    return ctx.Fail("cannot resolve GetSampleProductSteps in " + ctx.options.sample);
  }
  const SampleStep* steps = nullptr;
  int count = getSteps(&steps);
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) {
    ctx.Say("  -- " + std::string(steps[i].title));
    std::ostringstream out;
    ok = steps[i].run(out, ctx.outDir.string().c_str());
    std::istringstream lines(out.str());
    std::string last;
    for (std::string line; std::getline(lines, line);) {
      ctx.Say("  " + line);
      if (!line.empty()) last = line;
    }
    // The step's last line says what went wrong; it goes to standard error too.
    if (!ok) ctx.Fail("sample product step '" + std::string(steps[i].title) + "' failed: " + last);
  }
  dlclose(ctx.sample);
  ctx.sample = nullptr;
  return ok;
}

const Step kSteps[] = {
    {"Start the host application", StartHost},
    {"Load libkessel", LoadLibrary},
    {"InitKesselDLL: resource chain, module bases, message libraries", CallInitKesselDLL},
    {"InitializeKessel: hand over the application object", CallInitializeKessel},
    {"Strings from the library's string table", ShowStrings},
    {"Post host messages through the library's accessor", PostMessage},
    {"Desktop settings store", UseSettings},
    {"Sample product module: commands, undo, redo and script lines", RunSampleModule},
    {"Sample product module: model and geometry", RunSampleProduct},
    {"Unload libkessel", UnloadLibrary},
};

// ---- Command line ---------------------------------------------------------------

void Usage(std::ostream& os) {
  Options defaults;
  os << "usage: kessel-demo [--out DIR] [--lib PATH] [--sample PATH]\n"
        "  --out DIR      folder for the demo's files (default: kessel-demo-out)\n"
        "  --lib PATH     the libkessel to load (default: " << defaults.library << ")\n"
        "  --sample PATH  the sample product module (default: " << defaults.sample << ")\n"
        "  --link-partner FD  serve data-link requests on socket FD (a partner application)\n";
}

// Answers -1 to go on, else the exit code.
int ParseArgs(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::cerr << "kessel-demo: " << name << " needs a value\n";
        return nullptr;
      }
      // "--out --lib x" forgot the folder: the next option is no value (a
      // folder or file whose name starts with "--" is written "./--name").
      if (std::strncmp(argv[i + 1], "--", 2) == 0) {
        std::cerr << "kessel-demo: " << name << " needs a value, not the option '" << argv[i + 1] << "'\n";
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--out") {
      const char* v = value("--out");
      if (!v) return 2;
      if (!*v) {
        std::cerr << "kessel-demo: --out needs a folder name, not an empty text\n";
        return 2;
      }
      options.out = v;
    } else if (arg == "--lib") {
      const char* v = value("--lib");
      if (!v) return 2;
      options.library = v;
    } else if (arg == "--sample") {
      const char* v = value("--sample");
      if (!v) return 2;
      options.sample = v;
    } else if (arg == "--link-partner") {
      const char* v = value("--link-partner");
      if (!v) return 2;
      char* end = nullptr;
      const long fd = std::strtol(v, &end, 10);
      if (!*v || *end || fd < 0 || fd > 65535) {
        std::cerr << "kessel-demo: --link-partner needs a descriptor number, not '" << v << "'\n";
        return 2;
      }
      options.linkPartnerFd = static_cast<int>(fd);
    } else if (arg == "--help" || arg == "-h") {
      Usage(std::cout);
      return 0;
    } else {
      std::cerr << "kessel-demo: unknown argument '" << arg << "'\n";
      Usage(std::cerr);
      return 2;
    }
  }
  return -1;
}

// The partner application of a data link: the host and the libraries
// started without a word on standard output, then the sample product serves
// the socket.
int ServeLinkPartner(DemoContext& ctx) {
  std::ostringstream quiet;
  std::streambuf* console = std::cout.rdbuf(quiet.rdbuf());
  const bool started = StartHost(ctx) && LoadLibrary(ctx) && CallInitKesselDLL(ctx) && CallInitializeKessel(ctx);
  std::cout.rdbuf(console);
  if (!started) return 1;
  ctx.sample = dlopen(ctx.options.sample.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!ctx.sample) {
    const char* why = dlerror();
    ctx.Fail(std::string("cannot load the sample product module: ") + (why ? why : "unknown reason"));
    return 1;
  }
  using ServeFn = int(int);
  auto* serve = reinterpret_cast<ServeFn*>(dlsym(ctx.sample, "ServeSampleLinkPartner"));
  if (!serve) {
    ctx.Fail("cannot resolve ServeSampleLinkPartner in " + ctx.options.sample);
    return 1;
  }
  const int rc = serve(ctx.options.linkPartnerFd);
  if (rc != 0) ctx.Fail("a data-link request was damaged; the link was closed");
  return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  DemoContext ctx;
  if (int code = ParseArgs(argc, argv, ctx.options); code >= 0) return code;
  if (ctx.options.linkPartnerFd >= 0) return ServeLinkPartner(ctx);

  std::error_code ec;
  fs::create_directories(ctx.options.out, ec);
  if (ec) {
    std::cerr << "kessel-demo: cannot create the folder " << ctx.options.out << ": " << ec.message() << "\n";
    return 1;
  }
  ctx.outDir = fs::absolute(ctx.options.out, ec);
  // The log is made by a plain open first, whose errno is the reason when it
  // fails; the stream then only opens what is there.
  std::string logError;
  if (!WriteTextFile_G(ctx.outDir / "kessel-demo.log", "", logError)) {
    std::cerr << "kessel-demo: cannot write into the folder " << ctx.outDir.string() << ": " << logError << "\n";
    return 1;
  }
  ctx.log.open(ctx.outDir / "kessel-demo.log", std::ios::app);
  if (!ctx.log) {
    std::cerr << "kessel-demo: cannot write into the folder " << ctx.outDir.string()
              << ": the log could not be opened after it was made\n";
    return 1;
  }

  ctx.Say("kessel-demo");
  int number = 0;
  for (const Step& step : kSteps) {
    ++number;
    ctx.Say("");
    ctx.Say("[" + std::to_string(number) + "] " + step.title);
    if (!step.run(ctx)) {
      ctx.Fail("step " + std::to_string(number) + " (" + step.title +
               ") failed; stopping. Output folder: " + ctx.outDir.string());
      return 1;
    }
  }
  ctx.Say("");
  ctx.Say("All " + std::to_string(number) + " steps done.");
  ctx.Say("Output folder: " + ctx.outDir.string());
  return 0;
}
