/*
 * Runs a small list of ports through undoable commands and checks the outcome step by step,
 * printing a log on the way. Each command looks up or brings a port, registers what it changes for
 * undo, and files a change record under the module's info number; the project's executor runs it
 * and takes back a failed one. RunCommandDemo keeps a text snapshot after each successful command
 * and later compares undo and redo with these. It also obtains a module factory from a shared
 * library, plays back script arguments and counts the recorded script lines. The factory has to be
 * destroyed before the library is closed, and the command history cleared before the module dies.
 */
#include "demo/SampleModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/appframe/Project.h"
#include "host/mfc/Menu.h"
#include "host/plinth/Block.h"
#include "host/plinth/IDServer.h"
#include "host/plinth/NameServer.h"
#include "host/plinth/UndoableObject.h"
#include "host/viewkit/ListDeltaState.h"
#include "host/viewkit/ComReturn.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/ProjectModule.h"
#include "host/viewkit/QuorraCommand.h"

#ifndef KESSEL_LIBRARY_PATH
// Has to be a string literal, since the load error message joins it to its neighbours at compile
// time. A name without a slash makes dlopen search the system's library paths.
#define KESSEL_LIBRARY_PATH "libkessel.so"
#endif

namespace {

// ---- The product's data --------------------------------------------------------

// A port: a name and an impedance [ohm]. Undoable and stored as a block.
class CSamplePort : public MUndoableObject, public io::CStreamio_block_object {
public:
  CSamplePort(AString name, double impedance) : m_Name(std::move(name)), m_Impedance(impedance) {}
  // The ID is copied as well, so a clone stands for the same port and not for a new one.
  CSamplePort(const CSamplePort& o) : MUndoableObject(o), io::CStreamio_block_object(o), m_ID(o.m_ID), m_Name(o.m_Name), m_Impedance(o.m_Impedance) {}

  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CSamplePort>(*this); }
  // Overwrites the values in place, so pointers to this port, such as those in m_Ports, stay
  // valid. A null or an object of another type gives false and changes nothing.
  bool AssignFrom(const MUndoableObject* other) override {
    auto p = dynamic_cast<const CSamplePort*>(other);
    if (!p) return false;
    m_ID = p->m_ID;
    m_Name = p->m_Name;
    m_Impedance = p->m_Impedance;
    return true;
  }
  AString GetItemName() const override { return m_Name; }
  // One routine serves reading and writing, so the two directions cannot drift apart. Errors are
  // summed up, not returned at once: a bad ID does not keep the impedance from being exchanged.
  // The name is not handled here; script playback takes it from the argument's own name.
  io::ReadError DoDataExchange(io::CBlock& b, bool reading) override {
    io::CReadError r;
    // Scripts carry no ID, because CAddPortCmd fetches one for a port that arrives without it.
    if (!IsInScripting()) r += io::DoDataExchange(b, reading, L"ID", m_ID);
    r += io::DoDataExchange(b, reading, L"Impedance", m_Impedance, io::k_Demand);
    return r;
  }

  // Stays invalid until CAddPortCmd::DoIt assigns a number; renaming and editing leave it alone,
  // so change records refer to ports by it.
  int m_ID = id::invalidID;
  AString m_Name;
  double m_Impedance;  // [ohm]
};

// The module: ports in order, unique names and IDs.
class CSampleModule : public IProjectModule, public QuorraNameServer, public QuorraIDServer {
public:
  // The key under which the commands file their change records; a reader passes the same number to
  // GetInfo.
  static constexpr int kInfoNumber = 3;

  // These are the rules that CRenamePortCmd checks a new name against through IsNameValid. The
  // demo relies on them to refuse "Feed 2".
  CSampleModule() {
    SetCharsToAllow(false, true, true, true, L"-.");
    SetMaxNameLength(16);
    AllowASCIICharsOnly();
  }
  // Frees just the ports still listed. A port taken out by a command belongs to that command's
  // delta, so it must not be deleted here too.
  ~CSampleModule() override {
    for (CSamplePort* p : m_Ports) delete p;
  }
  void GetBoundaryNames(std::list<AString>& names) const override {
    for (const CSamplePort* p : m_Ports) names.push_back(p->m_Name);
  }
  // Counts the calls and accepts the update; the total is printed at the end of the demo.
  bool DoUpdate(QuorraCommand* cmd) override {
    ++m_Updates;
    return true;
  }
  void DoSynchronize(QuorraCommand* cmd) override { ++m_Syncs; }

  // Compares through CompareNames and not with ==, so lookups follow the name server's idea of
  // equal names. The result is null when nothing matches, and the module keeps ownership of a port
  // it returns.
  CSamplePort* Find(const AString& name) const {
    for (CSamplePort* p : m_Ports)
      if (CompareNames(p->m_Name, name) == 0) return p;
    return nullptr;
  }
  // Puts order, name, ID and impedance into one text, so comparing two texts shows whether undo or
  // redo brought back all of them. The ID matters: a redone add that drew a new number would show
  // up as a difference.
  std::string State() const {
    std::string s;
    for (const CSamplePort* p : m_Ports)
      s += (s.empty() ? "" : ", ") + p->m_Name.ToUtf8() + " #" + std::to_string(p->m_ID) + " " +
           AString::FromDouble(p->m_Impedance).ToUtf8() + " ohm";
    return s.empty() ? "(no ports)" : s;
  }

  std::vector<CSamplePort*> m_Ports;  // owned while listed
  int m_Updates = 0;
  int m_Syncs = 0;
};

using CPortListDelta = QuorraListDeltaState<CSamplePort>;

// ---- Commands ------------------------------------------------------------------

class CAddPortCmd : public QuorraCommand {
public:
  CAddPortCmd(IProject* p, CSampleModule& m, std::unique_ptr<CSamplePort> port)
      : QuorraCommand(p, nullptr, AString(L"PortSetup")), m_Module(m), m_Port(std::move(port)) {}
  bool DoIt() override {
    // The port is handed over further down, which leaves m_Port empty; a second call of DoIt
    // therefore returns false.
    if (!m_Port) return false;
    // A port that already has an ID keeps it.
    if (m_Port->m_ID == id::invalidID) m_Port->m_ID = m_Module.FetchNextUniqueID();
    AddObjectToUndo(m_Port.get());
    // Read now, because m_Port is null once release has been called.
    int newID = m_Port->m_ID;
    auto delta = std::make_unique<CPortListDelta>(m_Module.m_Ports);
    delta->Add(m_Port.release());  // the store (or the delta) owns it now
    AddDeltaState(std::move(delta));
    auto info = std::make_unique<QuorraCommandInfo>(1, 0x10);
    info->AddNewElement(newID);
    AddInfo(CSampleModule::kInfoNumber, std::move(info));
    return true;
  }
  AString GetUndoString() const override { return L"Assign Port"; }
  AString GetScriptCommand() const override { return L"AssignPort"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override {
    // Yields an argument only while the command still holds the port, that is, until DoIt passes
    // it on.
    if (m_Port) args.emplace_back(*m_Port);
  }

private:
  CSampleModule& m_Module;
  std::unique_ptr<CSamplePort> m_Port;
};

class CEditPortCmd : public QuorraCommand {
public:
  // Keeps the name and not a pointer; the port is looked up when the command runs.
  CEditPortCmd(IProject* p, CSampleModule& m, AString name, double impedance)
      : QuorraCommand(p, nullptr, AString(L"PortSetup")), m_Module(m), m_Name(std::move(name)), m_Impedance(impedance) {}
  bool DoIt() override {
    CSamplePort* port = m_Module.Find(m_Name);
    if (!port) {
      SetErrorInfo(kCmdFailure, AString::Formatted(L"Port '%s' not found.", m_Name));
      return false;
    }
    // Must come before the assignment, so that the old impedance is what undo gets to see. With -5
    // the port briefly holds -5, DoIt returns false, and the executor restores the former value.
    AddObjectToUndo(port);
    port->m_Impedance = m_Impedance;
    // The check comes after the change on purpose: the executor takes it back.
    if (!(m_Impedance > 0)) {
      // Written as a negated comparison, the test above also catches NaN, besides zero and
      // negative values.
      SetErrorInfo(kCmdFailure, AString::Formatted(L"Port '%s': the impedance must be above 0 ohm.", m_Name));
      return false;
    }
    auto info = std::make_unique<QuorraCommandInfo>(1, 0x4);
    info->AddEditedElement(port->m_ID);
    AddInfo(CSampleModule::kInfoNumber, std::move(info));
    return true;
  }
  AString GetUndoString() const override { return L"Edit Port"; }
  AString GetScriptCommand() const override { return L"EditPort"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override {
    args.emplace_back(m_Name, L"");
    args.emplace_back(m_Impedance, L"Impedance");
  }

private:
  CSampleModule& m_Module;
  AString m_Name;
  double m_Impedance;
};

class CRenamePortCmd : public QuorraCommand {
public:
  CRenamePortCmd(IProject* p, CSampleModule& m, AString oldName, AString newName)
      : QuorraCommand(p, nullptr, AString(L"PortSetup")), m_Module(m), m_Old(std::move(oldName)), m_New(std::move(newName)) {}
  // Both checks run before anything is changed, so a refused rename has nothing to take back. DoIt
  // relies on them and does not test the new name again.
  bool PreDoIt() override {
    AString why;
    if (!m_Module.IsNameValid(m_New, why)) {
      SetErrorInfo(kCmdFailure, AString::Formatted(L"'%s' is not a valid port name: %s", m_New, why));
      return false;
    }
    if (!m_Module.IsNameUnique(m_New)) {
      SetErrorInfo(kCmdFailure, AString::Formatted(L"A port named '%s' exists already.", m_New));
      return false;
    }
    return true;
  }
  bool DoIt() override {
    CSamplePort* port = m_Module.Find(m_Old);
    if (!port) return false;
    AddObjectToUndo(port);
    // Only the name changes. The record below carries the ID, which still identifies the port
    // after the rename.
    port->m_Name = m_New;
    auto info = std::make_unique<QuorraCommandInfo>(2, 0x2);
    info->AddEditedElement(port->m_ID);
    AddInfo(CSampleModule::kInfoNumber, std::move(info));
    return true;
  }
  AString GetUndoString() const override { return L"Rename Port"; }
  AString GetScriptCommand() const override { return L"RenamePort"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override {
    args.emplace_back(m_Old, L"");
    args.emplace_back(m_New, L"");
  }

private:
  CSampleModule& m_Module;
  AString m_Old, m_New;
};

class CDeletePortsCmd : public QuorraCommand {
public:
  CDeletePortsCmd(IProject* p, CSampleModule& m, std::vector<AString> names)
      : QuorraCommand(p, nullptr, AString(L"PortSetup")), m_Module(m), m_Names(std::move(names)) {}
  bool DoIt() override {
    // A single delta collects all removals, so one undo step brings back the whole group.
    auto delta = std::make_unique<CPortListDelta>(m_Module.m_Ports);
    auto info = std::make_unique<QuorraCommandInfo>(1, 0x8);
    for (const AString& n : m_Names) {
      CSamplePort* port = m_Module.Find(n);
      // Unknown names are passed over; the command succeeds even if none of them matches.
      if (!port) continue;
      AddObjectToUndo(port);
      info->AddDeletedElement(port->m_ID);
      delta->Remove(port);
    }
    AddDeltaState(std::move(delta));
    AddInfo(CSampleModule::kInfoNumber, std::move(info));
    return true;
  }
  AString GetUndoString() const override { return L"Delete Ports"; }
  AString GetScriptCommand() const override { return L"DeletePorts"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override { args.emplace_back(m_Names, L""); }

private:
  CSampleModule& m_Module;
  std::vector<AString> m_Names;
};

// The product's shortcut menu, filled on first use.
bool FillSampleMenus(const std::vector<int>& menuIds, std::vector<CMenu*>& menus, CMenu& own) {
  // An existing menu handle means the items are already there; without this test they would be
  // appended again on each request.
  if (!own.GetSafeHmenu()) {
    own.CreatePopupMenu();
    // The two items get consecutive IDs starting at menuIds[0]. An empty list makes at() throw
    // std::out_of_range.
    own.AppendMenu(MF_STRING, static_cast<std::uintptr_t>(menuIds.at(0)), L"Assign &Port");
    own.AppendMenu(MF_STRING, static_cast<std::uintptr_t>(menuIds.at(0) + 1), L"&Delete Ports");
  }
  // Hands out a pointer to the caller's own menu, so that menu has to outlive the list. Entries
  // already in the list are kept.
  menus.push_back(&own);
  return true;
}

using MenuCallback = bool (*)(const std::vector<int>&, std::vector<CMenu*>&, CMenu&);
using CreateFactoryFn = IModuleFactory*(const wchar_t*, MenuCallback, int);
using DestroyFactoryFn = void(IModuleFactory*);

// Prints each failed condition and remembers it: ok never returns to true, so one failure decides
// the final result while the later checks still run.
struct Checker {
  std::ostream& out;
  bool ok = true;
  void Check(bool cond, const char* what) {
    if (!cond) {
      out << "  CHECK FAILED: " << what << '\n';
      ok = false;
    }
  }
};

}  // namespace

// A null library gives null entry points and so no factory. That fails the first check, but the
// command part below still runs, since it does not need the factory.
int RunCommandDemo(std::ostream& out, void* library) {
  Checker c{out};

  // The product's factory, made by libkessel through its C entry points.
  auto* create = library ? reinterpret_cast<CreateFactoryFn*>(dlsym(library, "CreateKesselFactory")) : nullptr;
  // Looked up along with the creator, because the factory has to be given back to the library that
  // made it.
  auto* destroy = library ? reinterpret_cast<DestroyFactoryFn*>(dlsym(library, "DestroyKesselFactory")) : nullptr;
  IModuleFactory* factory = create ? create(L"SampleProduct", &FillSampleMenus, 32100) : nullptr;
  c.Check(factory && destroy, "the library makes the product's factory");
  if (factory) {
    IDesktop* desktop = GetGlobalIDesktop();
    out << "  factory \"" << factory->GetFactoryName() << "\" registered with the desktop: "
        << (desktop->FindFactory(L"SampleProduct") == factory ? "yes" : "no") << '\n';
    std::vector<CMenu*> menus;
    bool hot = factory->GetMenuForHotkey(kHotkeyMenu, menus);
    // A separate list, so that the main menu request cannot alter the count checked for the
    // shortcut menu.
    std::vector<CMenu*> none;
    bool main = factory->GetMenuForHotkey(kMainMenu, none);
    c.Check(hot && menus.size() == 1 && !main, "shortcut menus only for menu type 6");
    if (hot && !menus.empty())
      for (int i = 0; i < menus[0]->GetMenuItemCount(); ++i)
        out << "  shortcut menu item " << menus[0]->GetMenuItemID(i) << " \"" << menus[0]->GetMenuString(i) << "\"\n";
  }

  {
    QuorraProject project(L"CommandDemo");
    // Declared after the project and so destroyed before it. The project and the command history
    // must therefore let go of the module before this block ends.
    CSampleModule ports;
    project.AddModule(&ports);
    QuorraCommandExecutor& ex = project.GetCommandExecutor();
    // Entry 0 is the empty module and entry i the state after the i-th successful command. Refused
    // commands add no entry, which keeps the index in step with the undo history.
    std::vector<std::string> states{ports.State()};
    auto show = [&](const char* what) { out << "  " << what << ": " << ports.State() << '\n'; };
    // The command is moved into the executor, so afterwards it can be reached only through the
    // executor, as with GetLastFailedCommand below.
    auto run = [&](std::unique_ptr<QuorraCommand> cmd) {
      bool ok = ex.Execute(std::move(cmd));
      if (!ok) out << "  refused (" << ex.GetLastErrorCode() << "): " << ex.GetLastErrorText() << '\n';
      return ok;
    };

    show("start");
    c.Check(run(std::make_unique<CAddPortCmd>(&project, ports, std::make_unique<CSamplePort>(L"Port1", 50.0))), "add Port1");
    states.push_back(ports.State());
    show("do   Assign Port");
    // Port1 is taken, so the name server supplies a free variant. It is kept in a variable because
    // the rename below needs the same name.
    AString second = ports.GetUniqueName(L"Port1");
    c.Check(run(std::make_unique<CAddPortCmd>(&project, ports, std::make_unique<CSamplePort>(second, 25.0))), "add a second port");
    states.push_back(ports.State());
    show("do   Assign Port (unique name from \"Port1\")");
    c.Check(run(std::make_unique<CEditPortCmd>(&project, ports, L"Port1", 75.0)), "edit Port1");
    states.push_back(ports.State());
    show("do   Edit Port");
    c.Check(run(std::make_unique<CRenamePortCmd>(&project, ports, second, L"Feed")), "rename");
    states.push_back(ports.State());
    show("do   Rename Port");

    // A refused command and a failing one leave everything as it was.
    c.Check(!run(std::make_unique<CRenamePortCmd>(&project, ports, L"Feed", L"Feed 2")), "an invalid name is refused");
    // Unlike the rename, which stops in PreDoIt, this one fails after it has changed the port, so
    // it tests the rollback.
    c.Check(!run(std::make_unique<CEditPortCmd>(&project, ports, L"Feed", -5.0)), "a negative impedance fails");
    c.Check(ex.GetLastFailedCommand() && ex.GetLastFailedCommand()->GetErrorCode() == kCmdFailure,
            "the failed command stays readable");
    c.Check(ports.State() == states.back(), "failed commands change nothing");
    show("after the two refusals");

    c.Check(run(std::make_unique<CDeletePortsCmd>(&project, ports, std::vector<AString>{L"Port1"})), "delete Port1");
    states.push_back(ports.State());
    show("do   Delete Ports");
    const QuorraCommandInfo* info = ex.GetLastCommand()->GetInfo(CSampleModule::kInfoNumber);
    // Port1 was the first port added and is expected to have got ID 1.
    c.Check(info && info->IsDeletedElement(1), "the delete leaves a change record");

    // Five commands succeeded, so states holds six entries and i runs from 5 down to 1, each undo
    // being compared with entry i - 1. Stopping at 1 also keeps the unsigned index from wrapping.
    for (size_t i = states.size() - 1; i > 0; --i) {
      // Fetched before the undo, which moves on to another command and its text.
      AString text = ex.GetUndoString();
      c.Check(ex.Undo(), "undo");
      out << "  undo " << text << ": " << ports.State() << '\n';
      c.Check(ports.State() == states[i - 1], "undo restores the earlier state");
    }
    // Runs the same five steps forwards; the redone state i must match the entry recorded when the
    // command first ran.
    for (size_t i = 1; i < states.size(); ++i) {
      AString text = ex.GetRedoString();
      c.Check(ex.Redo(), "redo");
      out << "  redo " << text << ": " << ports.State() << '\n';
      c.Check(ports.State() == states[i], "redo restores the later state");
    }
    out << "  modules: " << ports.m_Updates << " updates, " << ports.m_Syncs << " synchronisations\n";

    // Script playback: a port given by a script, first with a bad value.
    IDesktop* desktop = project.GetIDesktop();
    Variant bad = Variant::MakeRecord(L"Port9", {{L"Impedance", Variant(L"fifty")}});
    ScriptArgInfo badArg(bad, L"");
    // A throwaway port receives the failed read, so the module's own ports stay out of it.
    CSamplePort scratch(L"Port9", 0);
    int code = badArg.GetData(scratch) ? 0 : static_cast<int>(ComReturn(desktop, badArg.GetErrorCode(), badArg.GetErrorText()));
    out << "  script AssignPort([\"NAME:Port9\", \"Impedance:=\", \"fifty\"]) -> " << code << ": "
        << desktop->GetLastScriptErrorText() << '\n';
    c.Check(code == kCmdFailure, "a bad script argument gives 515");
    Variant good = Variant::MakeRecord(L"Port9", {{L"Impedance", Variant(100)}});
    ScriptArgInfo goodArg(good, L"");
    // The impedance of 0 is a placeholder that GetData overwrites from the script record.
    auto port = std::make_unique<CSamplePort>(goodArg.GetName(), 0);
    bool read = goodArg.GetData(*port);
    // The command is built only if the read succeeded; otherwise the short circuit leaves the port
    // here and the result is a failure code.
    code = ComReturn(desktop, read && run(std::make_unique<CAddPortCmd>(&project, ports, std::move(port))) ? kCmdSuccess : kCmdFailure);
    out << "  script AssignPort([\"NAME:Port9\", \"Impedance:=\", 100]) -> " << code << ": " << ports.State() << '\n';
    c.Check(code == kCmdSuccess && ports.Find(L"Port9"), "a good script argument adds the port");

    out << "  recorded script:\n";
    for (const AString& line : ex.GetScriptRecorder().GetTexts()) out << "    " << line << '\n';
    // Five commands before the undo loop and the one from the script make six. The two refused
    // commands, the undos and the redos must not add lines.
    c.Check(ex.GetScriptRecorder().GetLines().size() == 6, "six script lines recorded");
    project.RemoveModule(&ports);
    ex.ClearHistory();  // the commands refer to the module: they go first
  }

  // Has to happen while the library is still loaded, since the destroy function is part of it.
  if (factory && destroy) {
    destroy(factory);
    c.Check(GetGlobalIDesktop()->FindFactory(L"SampleProduct") == nullptr, "the factory unregisters when it goes");
  }
  out << (c.ok ? "  command demo: all checks held\n" : "  command demo: some checks failed\n");
  return c.ok ? 0 : 1;
}

int RunCommandDemo(std::ostream& out) {
  // RTLD_NOW resolves the library's symbols at once, so a missing one shows up here as a load
  // error and not in the middle of the demo. RTLD_LOCAL keeps its symbols from serving libraries
  // loaded later.
  void* library = dlopen(KESSEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror may return null, and building output from a null C string is not allowed, hence the
    // fallback text.
    const char* why = dlerror();
    out << "  cannot load " KESSEL_LIBRARY_PATH ": " << (why ? why : "unknown reason") << '\n';
    return 1;
  }
  int result = RunCommandDemo(out, library);
  // Closed only after the inner run has returned, as by then the factory made by the library has
  // been destroyed.
  dlclose(library);
  return result;
}
