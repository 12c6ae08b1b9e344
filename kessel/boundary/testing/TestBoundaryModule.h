// The test product's boundary module: a UI boundary per type with command
// factories, a module over the test store, a script object that replays
// recorded script lines, and a design with one instance on a real board.
//
//   bndtest::CModuleFixture f;                          // board, design, module
//   f.script.DoAssignBoundary(bndtest::kPerfE, arg, error);
//   f.project.Undo();
//
// Header only: test code, never part of the library.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "EMCoreInterfaces/IEMDesign.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/Geometry3D.h"
#include "host/appframe/Project.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/SettingsStore.h"
#include "host/viewkit/Desktop.h"
#include "host/viewkit/StringLoading.h"
#include "kessel/boundary/BoundaryCmdTarget.h"
#include "kessel/boundary/BoundaryComBase.h"
#include "kessel/boundary/BoundaryCommands.h"
#include "kessel/boundary/BoundaryDefaults.h"
#include "kessel/boundary/BoundaryFolder.h"
#include "kessel/boundary/BoundaryListPage.h"
#include "kessel/boundary/BoundaryMaterialButtonClient.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/UIBoundary.h"
#include "kessel/boundary/testing/TestBoundaryProduct.h"

namespace bndtest {

// Script commands of the product: "Assign<Type>", "Edit<Type>", "AssignGroup<Type>".
inline AString StoreTypeNameOf(const CBoundary* b) {
  // Gives an empty name for a null boundary, one without a store or one without data, so the
  // commands below can be built for such a boundary. Otherwise the store translates the type
  // number, and Replay makes the reverse translation with GetTypeFromName.
  const CBoundaryMgr* store = b ? b->GetBoundaryMgr() : nullptr;
  return store && b->GetBoundData() ? store->GetTypeName(b->GetBoundData()->GetType()) : AString();
}

// The add command of the test product. Its script name is a prefix plus the store's type name,
// which is the form that Replay takes apart again.
class CTestAddCmd : public CAddBoundaryCommand {
public:
  using CAddBoundaryCommand::CAddBoundaryCommand;
  AString GetScriptCommand() const override { return AString(L"Assign") + m_TypeName; }
  // Default member initializers run after the base constructor, also with inherited constructors,
  // so GetBoundary already has its value here. The name is fixed at this moment and
  // GetScriptCommand no longer needs the boundary.
  AString m_TypeName = StoreTypeNameOf(GetBoundary());
};

class CTestEditCmd : public CEditBoundaryCommand {
public:
  using CEditBoundaryCommand::CEditBoundaryCommand;
  AString GetScriptCommand() const override { return AString(L"Edit") + m_TypeName; }
  // The type comes from the edited copy, so that copy must already know its store when the command
  // is made; otherwise the script name is "Edit" alone.
  AString m_TypeName = StoreTypeNameOf(GetNewBoundary());
};

class CTestGroupCmd : public CAddBoundaryGroupCommand {
public:
  using CAddBoundaryGroupCommand::CAddBoundaryGroupCommand;
  AString GetScriptCommand() const override { return AString(L"AssignGroup") + m_TypeName; }
  AString GetUndoString() const override { return AString(L"Assign Group"); }
  // Taken from the group boundary, not from the parts, so an empty list of parts does not affect
  // the name.
  AString m_TypeName = StoreTypeNameOf(GetGroupBoundary());
};

// User defaults of impedance boundaries: the resistance.
class CTestImpedanceDefaults : public CBoundaryDefaults {
public:
  using CBoundaryDefaults::CBoundaryDefaults;
  AString GetSettingsKey() const override { return AString(L"TestProduct\\Defaults\\Impedance"); }
  void LoadDefaultDataFromRegistry(CBoundary* b) override {
    auto* d = dynamic_cast<CTestBoundData*>(b->GetBoundDataForEdit());
    // Without a stored value the resistance becomes "50". Data of another class is left untouched.
    if (d) d->m_Resistance = Value(GetIDesktop()->GetSettingsStore().ReadString(0, GetSettingsKey(), L"R", L"50"), 90);
  }
  void SaveUserDefaultsToRegistry(const CBoundary* b) override {
    auto* d = dynamic_cast<const CTestBoundData*>(b->GetBoundData());
    // The text of the value is written, not its number, so an expression is stored as typed and
    // the load above can read it back. The base class then does its own part of the saving.
    if (d) GetIDesktop()->GetSettingsStore().WriteString(0, GetSettingsKey(), L"R", d->m_Resistance.GetText());
    CBoundaryDefaults::SaveUserDefaultsToRegistry(b);
  }
  void ClearUserDefaultsInRegistry() override { CBoundaryDefaults::ClearUserDefaultsInRegistry(); }
};

// One class serves all types of the test product: the answers depend on the type number in the
// boundary's data instead of on a subclass per type. The dialog is replaced by queued functions,
// so tests run without a user.
class CTestUIBoundary : public CUIBoundary {
public:
  using CUIBoundary::CUIBoundary;
  // What the next dialogs answer (front first); 2 (Cancel) when empty.
  static inline std::vector<std::function<int(CTestUIBoundary&)>> s_Dialogs;
  // These two counters are shared by the whole test process and are not reset here. A test should
  // compare differences, for instance to see that created objects were also destroyed.
  static inline int s_Created = 0;
  static inline int s_Destroyed = 0;
  CTestUIBoundary(CBoundary* b, CBoundaryModule* m) : CUIBoundary(b, m) { ++s_Created; }
  ~CTestUIBoundary() override { ++s_Destroyed; }

  int RunEditDialog(IDesignInstance*) override {
    if (s_Dialogs.empty()) return 2;
    // The function is copied and removed from the queue before it runs. It may thus queue further
    // answers or open another dialog without being called twice, and erasing the entry does not
    // destroy the function being run.
    auto f = s_Dialogs.front();
    s_Dialogs.erase(s_Dialogs.begin());
    return f(*this);
  }
  std::unique_ptr<QuorraCommand> CreateAddBoundaryCommand(IDesignInstance* i, CBoundary* b) override {
    return std::make_unique<CTestAddCmd>(i, b, GetBoundaryModule());
  }
  std::unique_ptr<QuorraCommand> CreateEditBoundaryCommand(IDesignInstance* i, const AString& oldName,
                                                           CBoundary* edited) override {
    return std::make_unique<CTestEditCmd>(i, oldName, edited, GetBoundaryModule());
  }
  std::unique_ptr<QuorraCommand> CreateAddBoundaryGroupCommand(IDesignInstance* i, const CBoundary* group,
                                                               const std::list<CBoundary*>& parts,
                                                               CBoundaryModule* m) override {
    // Types that are not split get the base's answer, which is null. For lumped ports the cast
    // drops const because the command's constructor takes a plain pointer.
    if (!DoesNeedSplit()) return CUIBoundary::CreateAddBoundaryGroupCommand(i, group, parts, m);
    return std::make_unique<CTestGroupCmd>(i, const_cast<CBoundary*>(group), parts, m, false);
  }
  // Objects without data report 0, so the callers below need no null check of their own.
  int Type() const { return GetBoundData() ? GetBoundData()->GetType() : 0; }
  AString GetBoundaryTypeName() const override {
    switch (Type()) {
      case kPerfE: return L"Perfect E";
      case kImpedance: return L"Impedance";
      case kWavePort: return L"Wave Port";
      case kLumpedPort: return L"Lumped Port";
      default: return L"Region";
    }
  }
  AString GetStandardBaseName() const override {
    switch (Type()) {
      case kPerfE: return L"PerfE";
      case kImpedance: return L"Imped";
      case kWavePort: return L"Port";
      case kLumpedPort: return L"LPort";
      default: return AString();
    }
  }
  std::unique_ptr<CBoundaryDefaults> GetBoundaryDefaults() const override {
    // Impedance is the one type with user defaults; callers must be ready for null with the
    // others.
    if (Type() != kImpedance) return nullptr;
    return std::make_unique<CTestImpedanceDefaults>(GetGlobalIDesktop());
  }
  // Lumped ports are assigned one per entity.
  bool DoesNeedSplit() const override { return Type() == kLumpedPort; }
  int GetPropTabType() const override { return 3; }

  // Impedance boundaries show their material as a button after the
  // framework's properties.
  bool GetAllProps(PropList& list, IDesignEditorInstance* instance, int tab) override {
    // The base goes first, which puts its properties ahead of the button, and a false answer
    // (another tab) ends the call with nothing added.
    if (!CUIBoundary::GetAllProps(list, instance, tab)) return false;
    auto* d = dynamic_cast<const CTestBoundData*>(GetBoundData());
    if (d && Type() == kImpedance) {
      IDesign* design = GetBoundaryModule() ? GetBoundaryModule()->GetDesign() : nullptr;
      list.AddButtonProp(L"Material", std::make_shared<CBoundaryMaterialButtonClient>(design, d->m_Material),
                         PropFlagSet{8});
    }
    return true;
  }
  using CUIBoundary::GetAllProps;
  bool ChangeProp(const Property* prop, CBoundary* target) const override {
    // The base handles "Name"; what it refuses is tried as "Material". The target is the boundary
    // to change, which need not be the one this object draws.
    if (CUIBoundary::ChangeProp(prop, target)) return true;
    if (!prop || prop->GetName() != L"Material") return false;
    auto* client = dynamic_cast<const CBoundaryMaterialButtonClient*>(prop->GetButtonClient());
    auto* d = target ? dynamic_cast<CTestBoundData*>(target->GetBoundDataForEdit()) : nullptr;
    if (!client || !d) return false;
    // The button shows a fixed text for "no material", while the data stores an empty string.
    // Translating here keeps the display text out of the store.
    d->m_Material = client->GetMaterial() == CBoundaryMaterialButtonClient::kNotAssigned ? AString() : client->GetMaterial();
    return true;
  }
};

class CTestBoundaryModule : public CBoundaryModule {
public:
  using CBoundaryModule::CBoundaryModule;
  // With `add` the object is registered with the module. Without it nothing here keeps the object,
  // and the caller has to delete it.
  CUIBoundary* CreateUIBoundary(CBoundary* b, bool add) override {
    auto* ui = new CTestUIBoundary(b, this);
    if (add) AddUIBoundary(ui);
    return ui;
  }
  std::unique_ptr<CBoundaryMgr> CreateBoundaryMgr() override {
    // A module without geometry still gets a store, made with a null geometry manager.
    return std::make_unique<CTestBoundaryMgr>(GetIGeometry3D() ? GetIGeometry3D()->GetGeometryManager() : nullptr);
  }
  // Folders come with the tree items; the tests that need them switch them on.
  BoundaryFolder* CreateBoundaryFolder(IDesignInstance* instance, bool excitations) override {
    // Counted before the switch is looked at, so tests can check that a folder was asked for even
    // when null is returned.
    ++m_FoldersAsked;
    if (!m_MakeFolders) return nullptr;
    return new BoundaryFolder(this, new BoundaryCmdTarget, instance, 0, excitations);
  }
  // The product's two pages of the list dialog, made on first use.
  void GetListDlgPages(std::vector<CModuleListDlgPage*>& pages) override {
    // Both pages are made together, so testing the first is enough. The module owns them and hands
    // out plain pointers; repeated calls give the same pages, which stay valid as long as the
    // module.
    if (!m_BoundaryPage) {
      m_BoundaryPage = std::make_unique<CBoundaryListPage>(this, false, 3);
      m_ExcitationPage = std::make_unique<CBoundaryListPage>(this, true, 3);
    }
    pages.push_back(m_BoundaryPage.get());
    pages.push_back(m_ExcitationPage.get());
  }
  bool m_MakeFolders = false;
  int m_FoldersAsked = 0;
  std::unique_ptr<CBoundaryListPage> m_BoundaryPage, m_ExcitationPage;
};

// Replays a recorded script line through the script back end.
class CTestBoundaryScript : public BoundaryComBase {
public:
  // Matches a line by its name and its number of arguments, then calls the script back end. DoInit
  // must have set the module before, since the store is read from it at once.
  QuorraCommandError Replay(const AString& command, std::vector<ScriptArgInfo> args, AString& error) {
    const CBoundaryMgr* store = GetModule()->GetManager();
    auto typeOf = [&](const wchar_t* prefix) {
      // Cuts the prefix off and looks the rest up as a type name: 6 characters for "Assign", 11
      // for "AssignGroup".
      return store->GetTypeFromName(AString(command.c_str() + std::wcslen(prefix)));
    };
    auto starts = [&](const wchar_t* p) { return command.StartsWith(AString(p)); };
    // This test must stand before the "Assign" one, because a group command starts with "Assign"
    // as well and would otherwise yield a type name beginning with "Group".
    if (starts(L"AssignGroup") && args.size() == 2) return DoAssignBoundaryGroup(typeOf(L"AssignGroup"), args[0], args[1], error);
    if (starts(L"Assign") && args.size() == 1) return DoAssignBoundary(typeOf(L"Assign"), args[0], error);
    if (starts(L"Edit") && args.size() == 2) {
      // The boundary is found by the name in the first argument. The type name after "Edit" is not
      // looked at.
      AString name;
      args[0].GetValue(name);
      return DoEditBoundary(name, args[1], error);
    }
    if (command == L"ReassignBoundary" && args.size() == 1) return DoReassignBoundary(args[0], error);
    if (command == L"RenameBoundary" && args.size() == 2) {
      AString a, b;
      args[0].GetValue(a);
      args[1].GetValue(b);
      return DoRenameBoundary(a, b, error);
    }
    if (command == L"DeleteBoundaries" && args.size() == 1) return DoDeleteBoundaries(args[0], error);
    if (command == L"DeleteAllBoundaries") return DoDeleteAllBoundaries(error);
    if (command == L"DeleteAllExcitations") return DoDeleteAllExcitations(error);
    if (command == L"ReprioritizeBoundaries" && args.size() == 1) return DoReprioritizeBoundary(args[0], error);
    // Reached by an unknown name and also by a known one with the wrong number of arguments,
    // except for the two delete-all commands, which do not check the number.
    error = AString(L"unknown script command ") + command;
    return kCmdFailure;
  }
};

// The store field by field: one line per boundary in list order (name, ID,
// type, data values, parent, assignment).
inline std::vector<std::string> StoreImage(const CBoundaryMgr& store) {
  // Two stores can be compared by comparing the lists of lines. Boundary B1 with ID 7 and one
  // entity of type 2 and ID 15 could read "B1#7 t1 R=50 X=0 S=0 P=0 2:15". Data of another class
  // leaves out the middle part. Order counts, both of boundaries and of entities, so a changed
  // priority shows as a difference.
  std::vector<std::string> out;
  for (const CBoundary* b : store.GetBoundaries()) {
    std::string line = b->GetName().ToUtf8() + "#" + std::to_string(b->GetID());
    if (auto* d = dynamic_cast<const CTestBoundData*>(b->GetBoundData()))
      line += " t" + std::to_string(d->m_Type) + " R=" + d->m_Resistance.GetText().ToUtf8() + " X=" +
              d->m_Reactance.GetText().ToUtf8() + " S=" + std::to_string(d->m_Shared) + " P=" +
              std::to_string(d->GetParentBndID());
    // Appended piece by piece: `" " + std::to_string(...)` trips a false
    // -Wrestrict in GCC 12's optimised builds.
    for (const auto& e : b->GetEntityIDList()) {
      line += ' ';
      line += std::to_string(e->GetType());
      line += ':';
      line += std::to_string(e->GetID());
    }
    out.push_back(line);
  }
  return out;
}

// The store without IDs (a replay on another design numbers afresh).
inline std::vector<std::string> StoreImageWithoutIDs(const CBoundaryMgr& store) {
  std::vector<std::string> out = StoreImage(store);
  for (std::string& line : out) {
    // Cuts from the '#' up to the next space. In "B1#7 t1" the '#' is at 2 and the space at 4, so
    // two characters go and "B1 t1" remains. Without a space the rest of the line goes. The parent
    // ID after "P=" and the entity IDs stay.
    size_t hash = line.find('#'), space = line.find(' ', hash);
    line.erase(hash, space == std::string::npos ? std::string::npos : space - hash);
  }
  return out;
}

class CTestDesign : public DesignBase {
public:
  using DesignBase::DesignBase;
  AString GetDesignTypeName() const override { return L"TestDesign"; }
  // Pages listed before the modules' (a product's model page comes first).
  void GetListDlgPages(std::vector<CModuleListDlgPage*>& pages) const override {
    pages.insert(pages.end(), m_LeadingListPages.begin(), m_LeadingListPages.end());
    DesignBase::GetListDlgPages(pages);
  }
  // The pages are borrowed: whoever fills this list keeps them alive while the design may be asked
  // for pages.
  std::vector<CModuleListDlgPage*> m_LeadingListPages;
  // The design's part for transformed objects (interface 52002); none when null.
  void* GetInterface(int id) override {
    // A null part falls through to the base, so a test can switch the interface on and off through
    // m_Geometry3DPart. The pointer is not owned.
    if (id == k_IGeometry3DEMDesignID && m_Geometry3DPart) return m_Geometry3DPart;
    return DesignBase::GetInterface(id);
  }
  IGeometry3DEMDesign* m_Geometry3DPart = nullptr;
  // "<module>:<server>" reaches the module's server (as an EM design does).
  IPropServer* GetIPropServer(const AString& name) override {
    AString moduleName, serverName;
    // For "BoundarySetup:Port1" the modules named "BoundarySetup" are asked for "Port1", and the
    // first one that has such a server answers. If the name does not split or no module knows the
    // server, the base design decides.
    if (BaseModule::UnformatPropServerName(name, moduleName, serverName)) {
      std::vector<IBaseModule*> modules;
      GetModules(modules);
      for (IBaseModule* m : modules)
        if (m->GetModuleName() == moduleName)
          if (IPropServer* s = m->GetIPropServer(serverName)) return s;
    }
    return DesignBase::GetIPropServer(name);
  }
};

class CTestInstance : public DesignInstanceBase {
public:
  // The one name serves for both name arguments of the base. The design is borrowed and must
  // outlive the instance.
  CTestInstance(DesignBase* d, const AString& n) : DesignInstanceBase(n, n, nullptr, 0), m_Design(d) {}
  DesignBase* GetDesignBase() const override { return m_Design; }
  AString GetInstanceBlockName() const override { return L"TestInstance"; }

private:
  DesignBase* m_Design;
};

// A project with one design on the layered board, its boundary module, one
// instance and a script object.
struct CModuleFixture {
  // Member order matters here: the board and the geometry are built from this manager, so it is
  // declared first, and being destroyed last it outlives them and the design.
  std::unique_ptr<IGeometryManager> geometryManager = CreateGeometryManager();
  testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*geometryManager);
  CGeometry3D geometry{geometryManager.get()};
  QuorraProject project{L"Boards"};
  // This pointer and the two below are shortcuts to objects that ownedDesign keeps; they must not
  // be deleted, and they are invalid once it is reset.
  CTestDesign* design = nullptr;
  CTestBoundaryModule* module = nullptr;
  CTestInstance* instance = nullptr;
  CTestBoundaryScript script;
  std::unique_ptr<CTestDesign> ownedDesign;

  CModuleFixture() {
    ownedDesign = std::make_unique<CTestDesign>(nullptr, &project, L"Design1");
    design = ownedDesign.get();
    auto m = std::make_unique<CTestBoundaryModule>(design, &geometry, 0);
    // The module gets its store before it joins the design, so the steps that follow find one. Its
    // address is noted before the move, which leaves `m` null.
    m->SetManager(std::make_unique<CTestBoundaryMgr>(geometryManager.get()));
    module = m.get();
    design->AddModule(std::move(m));
    // The cast is sound because the object passed in is a CTestInstance. The script comes last,
    // since it needs both the instance and the module.
    instance = static_cast<CTestInstance*>(design->AddInstance(std::make_unique<CTestInstance>(design, L"Design1")));
    module->OnAddInstance(instance);
    script.DoInit(instance, module);
  }
  // The history refers to the store: it goes before the design (as when a
  // host deletes a design).
  ~CModuleFixture() {
    project.GetCommandExecutor().ClearHistory();
    ownedDesign.reset();
  }
  CModuleFixture(const CModuleFixture&) = delete;
  CModuleFixture& operator=(const CModuleFixture&) = delete;
  CBoundaryMgr& Store() { return *module->GetManagerForEdit(); }
  // Face IDs of a part in kernel order.
  std::vector<std::int32_t> Faces(std::int32_t part) const {
    std::vector<std::int32_t> faces;
    geometryManager->GetTopology(nullptr)->GetFaceIDs(part, faces);
    return faces;
  }
  // The script form of a boundary of the type named `name` on the entities
  // (as a product's script would pass it).
  ScriptArgInfo Arg(int type, const AString& name, const CEntityIDList& list, const wchar_t* resistance = L"50") {
    // This boundary only serves to fill the script argument and is freed on return. The name is
    // set afterwards, replacing the empty one given at creation. The resistance applies to test
    // data and is ignored for data of another class.
    std::unique_ptr<CBoundary> b(Store().CreateBoundary(type, new CEntityIDList(list), AString()));
    b->SetName(name);
    if (auto* d = dynamic_cast<CTestBoundData*>(b->GetBoundDataForEdit())) d->m_Resistance = Value(resistance, 90);
    return ScriptArgInfo(*b);
  }
  static CEntityIDList FacesList(const std::vector<std::int32_t>& faces) {
    CEntityIDList l;
    // Faces are added in the order given, which is also the order StoreImage prints if the list
    // keeps it.
    for (std::int32_t f : faces) l.AddFaceID(f);
    return l;
  }
};

}  // namespace bndtest
