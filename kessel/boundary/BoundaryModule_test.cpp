/*
 * Checks the boundary module from its settings up to a saved project. The first tests cover base
 * names and default values, which go through a settings file, and the saved state of the edit
 * dialog. The Module fixture assigns boundaries by script, so that each assignment is a command,
 * and then compares the store, the module's UI objects and the boundary info on the command after
 * do, undo and redo. The last test has a factory build the design, saves the project and opens it
 * again; the store's image is the measure of equality there and in the block round trip.
 */
#include "kessel/boundary/BoundaryModule.h"

#include <unistd.h>

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "host/appframe/DesignManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/plinth/Assert.h"
#include "host/plinth/SettingsStore.h"
#include "host/viewkit/Desktop.h"
#include "kessel/boundary/BoundaryNameDefaults.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/SettingsFile.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;
namespace fs = std::filesystem;

namespace {

// A store whose product keeps user base names.
class CKeyedStore : public CTestBoundaryMgr {
public:
  using CTestBoundaryMgr::CTestBoundaryMgr;
  // This section name is what turns user base names on: the base store has no section, and the
  // first half of the test below relies on that.
  AString GetNameDefaultsKey() const override { return L"TestProduct\\BaseNames"; }
};

TEST(CBoundaryNameDefaults, BaseNamesFollowTheSettingsFile) {
  // Declared before the fixture so that the settings file is in place when the fixture is built
  // and outlives it.
  SettingsFile settings;
  CModuleFixture f;
  // With the base store (no section) every base name is the standard one.
  CBoundaryNameDefaults none(f.Store().GetNameDefaultsKey());
  // This object was built with the base store's key, so the save must have no effect: the port
  // keeps the name "Port" and nothing is written to the file.
  none.SaveUserDefaultBndName(L"WavePort", L"Feed");
  EXPECT_EQ(f.module->GetBaseNameForBndType(kWavePort).ToUtf8(), "Port");
  EXPECT_TRUE(settings.Store().GetKeys(0, L"").empty());

  // A second module on the same design, differing in its store. It and `names` use the same
  // section, so what `names` writes is what this module must read.
  CTestBoundaryModule keyed(f.design, &f.geometry, 0);
  keyed.SetManager(std::make_unique<CKeyedStore>(f.geometryManager.get()));
  CBoundaryNameDefaults names(L"TestProduct\\BaseNames");
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* wavePort;
    const char* region;
  };
  // Each row gives an action and the base names expected after it, and the rows build on one
  // another, so they cannot be reordered or run singly. For example "deleted" drops the WavePort
  // entry, which brings back the standard "Port", while "Air" from the row before stays.
  // RegionOnly has an empty standard name, hence the "" at both ends.
  const Step steps[] = {
      {"standard", [] {}, "Port", ""},
      {"saved", [&] { names.SaveUserDefaultBndName(L"WavePort", L"Feed"); }, "Feed", ""},
      {"empty save keeps", [&] { names.SaveUserDefaultBndName(L"WavePort", L""); }, "Feed", ""},
      {"region saved", [&] { names.SaveUserDefaultBndName(L"RegionOnly", L"Air"); }, "Feed", "Air"},
      {"deleted", [&] { names.DeleteEntryFromDefaults(L"WavePort"); }, "Port", "Air"},
      {"cleared", [&] { names.ClearUserDefaults({L"WavePort", L"RegionOnly"}); }, "Port", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(keyed.GetBaseNameForBndType(kWavePort).ToUtf8(), s.wavePort);
    EXPECT_EQ(keyed.GetBaseNameForBndType(kRegionOnly).ToUtf8(), s.region);
    // A fresh reader of the file agrees.
    EXPECT_EQ(SettingsStore(settings.Store().GetFilePath()).ReadString(0, L"TestProduct\\BaseNames", L"RegionOnly", L"").ToUtf8(),
              s.region);
  }
  // The map is keyed by type name, and the base name may differ from it: "Impedance" gives
  // "Imped". An empty or unknown type name gives an empty string instead of an error.
  EXPECT_EQ(keyed.GetStandardBaseNames().at(L"Impedance").ToUtf8(), "Imped");
  EXPECT_EQ(keyed.GetBndStandardBaseName(L"").ToUtf8(), "");
  EXPECT_EQ(keyed.GetBndStandardBaseName(L"NoSuchType").ToUtf8(), "");
}

TEST(CBoundaryDefaults, StandardUntilSavedAndAgainAfterClear) {
  SettingsFile settings;
  CModuleFixture f;
  // Makes a new impedance boundary on every call, so the text shows the defaults in force at that
  // moment. The boundary never enters the store and is freed on return.
  auto resistance = [&] {
    std::unique_ptr<CBoundary> b(f.module->CreateBoundary(kImpedance, L"", new CEntityIDList));
    return dynamic_cast<CTestBoundData*>(b->GetBoundDataForEdit())->m_Resistance.GetText().ToUtf8();
  };
  CTestImpedanceDefaults defaults(settings.Desktop());
  EXPECT_TRUE(defaults.UsingStandardDefaults());
  EXPECT_EQ(resistance(), "50");
  std::unique_ptr<CBoundary> b(f.module->CreateBoundary(kImpedance, L"", new CEntityIDList));
  // Changes only this loose boundary. The next call of resistance() makes its own, so a 75 seen
  // there can only have come through the saved defaults.
  dynamic_cast<CTestBoundData*>(b->GetBoundDataForEdit())->m_Resistance = Value(L"75", 90);
  defaults.SaveUserDefaults(b.get());
  EXPECT_FALSE(defaults.UsingStandardDefaults());
  EXPECT_EQ(resistance(), "75");
  defaults.ClearUserDefaults();
  // The fallback of -1 tells a missing entry from a stored 0, so the 1 proves that clearing wrote
  // the flag. That flag is what makes the module pass over the saved 75.
  EXPECT_EQ(SettingsStore(settings.Store().GetFilePath()).ReadInt(0, defaults.GetSettingsKey(), L"UseStandardDefaults", -1), 1);
  EXPECT_EQ(resistance(), "50");  // the saved value is still in the file
}

TEST(CBoundaryEditState, SavesAndClears) {
  CModuleFixture f;
  CBoundaryEditState& s = f.module->GetSavedBoundaryEditState();
  EXPECT_FALSE(s.GetSavedStateIsValid());
  EXPECT_EQ(s.GetActiveDlgPage(), -1);
  std::unique_ptr<CBoundary> b(f.Store().CreateBoundary(kPerfE, nullptr, L"PerfE"));
  // The page is set before saving so that the clearing can be seen: it must fall from 2 back to
  // -1.
  s.SetActiveDlgPage(2);
  s.SetSavedWindowPos({1, 2, 3, 4});
  s.SetSavedBoundary(b.get(), false);
  EXPECT_TRUE(s.GetSavedStateIsValid());
  EXPECT_EQ(s.GetActiveDlgPage(), -1);  // saving clears first
  EXPECT_EQ(s.GetSavedBoundaryOriginalName().ToUtf8(), "PerfE");
  EXPECT_FALSE(s.GetSavedBoundaryIsNew());
  // A null boundary clears the state. The "is new" mark returns to its initial true although false
  // is passed here, and the window position becomes an empty rectangle.
  s.SetSavedBoundary(nullptr, false);
  EXPECT_FALSE(s.GetSavedStateIsValid());
  EXPECT_EQ(s.GetSavedBoundary(), nullptr);
  EXPECT_TRUE(s.GetSavedBoundaryIsNew());
  EXPECT_EQ(s.GetSavedWindowPos(), CRect());
}

struct Module : ::testing::Test {
  MessageCapture messages;
  CModuleFixture f;
  QuorraCommandExecutor& Ex() { return f.project.GetCommandExecutor(); }
  // Goes through the script call, so the assignment is an undoable command and the module's UI
  // objects follow without a call to DoSynchronize. The returned pointer belongs to the store and
  // is looked up by name; a failed assignment is reported but does not stop the test, so callers
  // that depend on the result check it for null.
  CBoundary* Assign(int type, const wchar_t* name, const CEntityIDList& list) {
    AString error;
    ScriptArgInfo arg = f.Arg(type, name, list);
    EXPECT_EQ(f.script.DoAssignBoundary(type, arg, error), kCmdSuccess) << error.ToUtf8();
    return f.Store().FindBoundaryByName(name);
  }
};

TEST_F(Module, SynchroniseMakesAndDeletesUIObjectsThroughUndo) {
  CBoundary* b = Assign(kPerfE, L"Ground", CModuleFixture::FacesList({f.Faces(f.board.substrate)[0]}));
  ASSERT_NE(b, nullptr);
  // The ID is kept because the lookups after undo and redo go by it: redo must bring the boundary
  // back under the same ID. The ui pointer must not be used after the undo, which deletes its
  // object.
  std::int32_t id = b->GetID();
  const CUIBoundary* ui = f.module->GetUIBoundaryByID(id);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->GetBoundary(), b);
  EXPECT_TRUE(f.geometry.GetEditor().HoldsDrawing(ui));
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(f.module->GetUIBoundaryByID(id), nullptr);
  EXPECT_TRUE(f.geometry.GetEditor().GetDrawings().empty());
  ASSERT_TRUE(Ex().Redo());
  EXPECT_NE(f.module->GetUIBoundaryByID(id), nullptr);
  AString error;
  // Deleting everything is one command, so a single undo restores the boundary together with its
  // UI object.
  ASSERT_EQ(f.script.DoDeleteAllBoundaries(error), kCmdSuccess);
  EXPECT_EQ(f.module->GetNumUIBoundaries(), 0u);
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(f.module->GetNumUIBoundaries(), 1u);
  EXPECT_EQ(f.module->GetNumUIAssignables(), 1u);
}

TEST_F(Module, AddInstanceTwiceMakesFoldersOnceAndSynchronisesAgain) {
  f.module->m_MakeFolders = true;
  auto instance = std::make_unique<CTestInstance>(f.design, L"Design1b");
  f.module->OnAddInstance(instance.get());
  f.module->OnAddInstance(instance.get());
  // The second OnAddInstance must not ask again: making the folders once more would give 6 instead
  // of 4.
  EXPECT_EQ(f.module->m_FoldersAsked, 2 + 2);  // two kinds for the fixture's instance, two here
  ASSERT_NE(f.module->FindBoundaryFolder(instance.get()), nullptr);
  ASSERT_NE(f.module->FindExcitationFolder(instance.get()), nullptr);
  std::vector<IItem*> children;
  instance->GetChildItems(children);
  EXPECT_EQ(children.size(), 2u);
  // Removal has to take the folders out of the instance's own child list too, not only out of the
  // module's lookup.
  f.module->OnRemoveInstance(instance.get());
  EXPECT_EQ(f.module->FindBoundaryFolder(instance.get()), nullptr);
  children.clear();
  instance->GetChildItems(children);
  EXPECT_TRUE(children.empty());
}

// A geometry command that renumbers faces.
class CRenumberCmd : public QuorraCommand {
public:
  CRenumberCmd(IProject* p, CBoundaryModule* m, CGeometryIDChangeContext* c) : QuorraCommand(p, nullptr), m_M(m), m_C(c) {}
  bool DoIt() override {
    // Passing the command itself lets the module attach its boundary change to it. This class
    // defines no undo of its own, so the old face coming back after Undo is the work of what the
    // module attached.
    m_M->OnGeometryIDsChanged(m_C, this);
    return true;
  }
  CBoundaryModule* m_M;
  // Borrowed, not owned: the context has to stay alive for as long as the command may run.
  CGeometryIDChangeContext* m_C;
};

TEST_F(Module, GeometryIDChangesFollowWithAndWithoutACommand) {
  auto faces = f.Faces(f.board.substrate);
  CBoundary* b = Assign(kPerfE, L"Ground", CModuleFixture::FacesList({faces[0]}));
  Assign(kPerfE, L"Other", CModuleFixture::FacesList({faces[2]}));
  CGeometryIDChangeContext ctx;
  // Maps the face of "Ground" to its neighbour in the list. "Other" lies on faces[2], which is not
  // in the map, so the command's info must name "Ground" as the only edited boundary.
  ctx.AddFaceID(faces[0], faces[1]);
  ASSERT_TRUE(Ex().Execute(std::make_unique<CRenumberCmd>(&f.project, f.module, &ctx)));
  EXPECT_TRUE(b->GetEntityIDList().ContainsFaceID(faces[1]));
  auto* info = dynamic_cast<const CBoundaryCmdInfo*>(Ex().GetLastCommand()->GetInfo(kBoundaryInfoNumber));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetEditedElements(), std::vector<int>{b->GetID()});
  EXPECT_EQ(info->GetInfoType() & 1, 1);
  ASSERT_TRUE(Ex().Undo());
  EXPECT_TRUE(b->GetEntityIDList().ContainsFaceID(faces[0]));
  size_t undos = Ex().GetUndoCount();
  // The undo above has put the boundary back on faces[0], so the same context applies again.
  // Without a command the change takes effect at once and adds nothing to the undo history.
  f.module->OnGeometryIDsChanged(&ctx, nullptr);
  EXPECT_TRUE(b->GetEntityIDList().ContainsFaceID(faces[1]));
  EXPECT_EQ(Ex().GetUndoCount(), undos);
}

TEST_F(Module, ASecondStoreIsRefusedAndFreed) {
  // Catches the assertion that SetManager raises when the module already has a store, so the test
  // can go on and look for its text.
  AssertRecorder sink;
  // The refused store holds a single boundary, so exactly one more destroyed data object shows
  // that the store was freed with its contents.
  int before = CTestBoundData::s_Destroyed;
  auto second = std::make_unique<CTestBoundaryMgr>(f.geometryManager.get());
  AddNamed(*second, kPerfE, L"Lost");
  f.module->SetManager(std::move(second));
  EXPECT_EQ(CTestBoundData::s_Destroyed - before, 1);
  EXPECT_TRUE(sink.Has("mBoundaryMgr == NULL"));
}

TEST_F(Module, ProjectBlockRoundTripsTheStore) {
  auto faces = f.Faces(f.board.substrate);
  Assign(kPerfE, L"Ground", CModuleFixture::FacesList({faces[0]}));
  Assign(kWavePort, L"Feed", CModuleFixture::FacesList({f.Faces(f.board.topCopper)[0]}));
  Assign(kImpedance, L"Skin", CModuleFixture::FacesList({faces[1], faces[2]}));
  io::CBlock block(L"BoundarySetup");
  ASSERT_TRUE(f.module->WriteData(block, CDataExchangeContext(kReadMethodProject)));
  // A fresh fixture on its own copy of the board, with an empty store, so whatever it holds after
  // ReadData comes from the block.
  CModuleFixture other;
  ASSERT_EQ(other.module->ReadData(block, CDataExchangeContext(kReadMethodProject), nullptr), io::k_Read);
  // Brings the UI objects in line with the boundaries just read before they are counted.
  other.module->DoSynchronize(nullptr);
  EXPECT_EQ(StoreImage(other.Store()), StoreImage(f.Store()));
  EXPECT_EQ(other.module->GetNumUIBoundaries(), 3u);
}

TEST_F(Module, ReferencedDatasetsAreThoseOfEveryBoundaryValue) {
  auto faces = f.Faces(f.board.substrate);
  std::set<AString> none;
  f.module->GetReferencedDatasets(none);
  EXPECT_TRUE(none.empty());
  CBoundary* a = Assign(kImpedance, L"Skin", CModuleFixture::FacesList({faces[0]}));
  CBoundary* b = Assign(kImpedance, L"Lossy", CModuleFixture::FacesList({faces[1]}));
  Assign(kPerfE, L"Ground", CModuleFixture::FacesList({faces[2]}));
  auto data = [](CBoundary* x) { return dynamic_cast<CTestBoundData*>(x->GetBoundDataForEdit()); };
  // The dataset is the first argument of the pwl, pwlx and cpwl calls. "ds_rough" occurs in two
  // values but comes out once, and "ds_like_a_variable" is left out because it stands outside such
  // a call.
  data(a)->m_Resistance = Value(L"pwl(ds_rough, 2GHz) * 50", 90);
  data(a)->m_Reactance = Value(L"pwlx(ds_react, 1) + pwl(ds_rough, 3)", 90);
  data(b)->m_Resistance = Value(L"cpwl(ds_eps, 1)", 90);
  data(b)->m_Reactance = Value(L"ds_like_a_variable * 2", 90);  // no dataset function
  // The set starts with an entry to show that the call adds to what the caller passes in and does
  // not clear it.
  std::set<AString> names{L"kept"};
  f.module->GetReferencedDatasets(names);
  EXPECT_EQ(names, (std::set<AString>{L"kept", L"ds_rough", L"ds_react", L"ds_eps"}));
}

// ---- the UI object

TEST_F(Module, UIBoundaryPropertiesRenameUndoAndRefusal) {
  auto faces = f.Faces(f.board.substrate);
  CBoundary* ground = Assign(kPerfE, L"Ground", CModuleFixture::FacesList({faces[0]}));
  Assign(kPerfE, L"Other", CModuleFixture::FacesList({faces[1]}));
  CUIBoundary* ui = f.module->GetUIBoundaryByNameForEdit(L"Ground");
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->DoesPropExist(L"TYPE"));
  EXPECT_TRUE(ui->DoesPropExist(L"name"));
  EXPECT_FALSE(ui->DoesPropExist(L"Color"));
  // ChangeProp writes to the boundary it is given, so a clone is used and the stored boundary is
  // not at stake.
  std::unique_ptr<CBoundary> scratch = ground->CloneBoundary();
  Property typeProp(L"Type", PropKind::k_Text, L"WavePort", PropFlagSet{3, 8});
  EXPECT_FALSE(ui->ChangeProp(&typeProp, scratch.get()));
  EXPECT_EQ(scratch->GetName().ToUtf8(), "Ground");
  PropList props;
  EXPECT_FALSE(ui->GetAllProps(props, nullptr, 2));  // not its tab
  ASSERT_TRUE(ui->GetAllProps(props, nullptr, 3));
  ASSERT_NE(props.Find(L"Type"), nullptr);
  EXPECT_EQ(props.Find(L"Type")->GetValue().ToUtf8(), "PerfE");
  EXPECT_TRUE(props.Find(L"Type")->IsReadOnly());
  EXPECT_FALSE(props.Find(L"Name")->IsReadOnly());
  PropFlagSet flags;
  // Property names are compared without regard to case. Another value still counts as a match but
  // sets k_Differs, as the next call shows with "Other".
  EXPECT_TRUE(ui->MatchProp(Property(L"NAME", PropKind::k_Text, L"Ground", {8}), 3, flags));
  EXPECT_FALSE(flags.Contains(PropFlag::k_Differs));
  EXPECT_TRUE(ui->MatchProp(Property(L"Name", PropKind::k_Text, L"Other", {8}), 3, flags));
  EXPECT_TRUE(flags.Contains(PropFlag::k_Differs));
  // Type does not match even with the boundary's own value, and Name does not match on a tab other
  // than 3.
  EXPECT_FALSE(ui->MatchProp(Property(L"Type", PropKind::k_Text, L"PerfE", {8}), 3, flags));
  EXPECT_FALSE(ui->MatchProp(Property(L"Name", PropKind::k_Text, L"Ground", {8}), 4, flags));

  // The property editor's change runs its own undoable property command.
  CPropEditor editor;
  // The editor needs the executor to run a change as a command; the checks below find that command
  // as the last one and undo it.
  editor.SetExecutor(&Ex(), &f.project);
  ASSERT_TRUE(ui->AddToPropEditor(editor));
  EXPECT_EQ(editor.GetPropServers(3).size(), 1u);
  ASSERT_TRUE(editor.UserChangeProp(3, L"Name", L"Earth"));
  EXPECT_EQ(ground->GetName().ToUtf8(), "Earth");
  EXPECT_EQ(Ex().GetLastCommand()->GetScriptCommand().ToUtf8(), "ChangeProperty");
  auto* info = dynamic_cast<const CBoundaryCmdInfo*>(Ex().GetLastCommand()->GetInfo(kBoundaryInfoNumber));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->IsEditedElement(ground->GetID()));
  EXPECT_TRUE(info->HasInfoSubType(0x2));
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(ground->GetName().ToUtf8(), "Ground");
  ASSERT_TRUE(Ex().Redo());
  EXPECT_EQ(ground->GetName().ToUtf8(), "Earth");
  // Returns to "Ground", the name the refusals below must leave in place. "other" differs from the
  // stored "Other" only in case and still collides.
  ASSERT_TRUE(Ex().Undo());
  // A colliding name is refused by validation and keeps the old name; the
  // read-only type is not offered for change.
  EXPECT_FALSE(editor.UserChangeProp(3, L"Name", L"other"));
  EXPECT_EQ(ground->GetName().ToUtf8(), "Ground");
  EXPECT_FALSE(editor.UserChangeProp(3, L"Type", L"WavePort"));
  EXPECT_EQ(ui->GetUniqueNameForServer().ToUtf8(), "BoundarySetup:Ground");
}

TEST_F(Module, UIBoundarySplitsIntoUniqueNamesAndKnowsItsLevel) {
  auto faces = f.Faces(f.board.substrate);
  CBoundary* parent = Assign(kPerfE, L"Ground", CModuleFixture::FacesList({faces[0], faces[1], faces[2]}));
  // Takes a name that numbering the pieces of "Ground" could arrive at, so the split has to step
  // round it.
  Assign(kPerfE, L"Ground1", CModuleFixture::FacesList({faces[3]}));
  std::list<CBoundary*> parts;
  f.module->GetUIBoundaryByName(L"Ground")->SplitBoundary(parts);
  ASSERT_EQ(parts.size(), 3u);
  std::set<std::string> names;
  for (CBoundary* p : parts) {
    EXPECT_EQ(p->GetEntityIDList().GetCount(), 1u);
    EXPECT_EQ(f.Store().FindBoundaryByName(p->GetName()), nullptr) << p->GetName().ToUtf8();
    names.insert(p->GetName().ToUtf8());
    // The pieces are not in the store, as the lookup by name confirms, so the caller owns them and
    // has to delete them.
    delete p;
  }
  EXPECT_EQ(names.size(), 3u);
  const CUIBoundary* top = f.module->GetUIBoundaryByID(parent->GetID());
  EXPECT_EQ(top->GetLevel(), 1);
  EXPECT_EQ(top->GetParent(), nullptr);
  CBoundary* child = f.Store().FindBoundaryByName(L"Ground1");
  // Only the parent's ID is set on the data. The UI object finds its parent through that ID, and
  // its level rises from 1 to 2.
  child->GetBoundDataForEdit()->SetParentBndID(parent->GetID());
  const CUIBoundary* childUI = f.module->GetUIBoundaryByID(child->GetID());
  EXPECT_EQ(childUI->GetLevel(), 2);  // the test data is built with level 1
  EXPECT_EQ(childUI->GetParent(), top);
  float rgb[3];
  f.module->GetUIBoundaryByID(parent->GetID())->GetVisColor(rgb);
  EXPECT_FLOAT_EQ(rgb[2], 0.55f);
}

}  // namespace

namespace {

// The test product's factory: every design gets a boundary module on the
// shared board.
class CBoardFactory : public FactoryBase {
public:
  // The geometry is borrowed and shared by every design the factory makes, so it has to outlive
  // them.
  explicit CBoardFactory(IGeometry3D* geometry) : FactoryBase(L"BoardProduct"), m_Geometry(geometry) {}
  std::unique_ptr<DesignBase> CreateDesign(IProject* project, const AString& name) override {
    auto design = std::make_unique<CTestDesign>(this, project, name);
    auto module = std::make_unique<CTestBoundaryModule>(design.get(), m_Geometry, 0);
    // The module gets its store before it is handed to the design, so the design never holds a
    // module without one.
    module->SetManager(std::make_unique<CTestBoundaryMgr>(m_Geometry->GetGeometryManager()));
    design->AddModule(std::move(module));
    return design;
  }
  IGeometry3D* m_Geometry;
};

// Returns null when the module found under that name is not the test module.
CTestBoundaryModule* ModuleOf(DesignBase* d) {
  return dynamic_cast<CTestBoundaryModule*>(d->GetModule(CBoundaryModule::kModuleName));
}

TEST(CBoundaryModuleProject, TheProjectFileHoldsTheBoundaries) {
  MessageCapture messages;
  // The geometry, the desktop and the factory are declared before the projects that use them and
  // so outlive them. Both projects work on this one board, which keeps the face IDs valid after
  // reopening.
  auto mgr = CreateGeometryManager();
  testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
  CGeometry3D geometry(mgr.get());
  QuorraDesktop desktop;
  CBoardFactory factory(&geometry);
  // Opening the file needs the factory as well: it is what gives the reopened design its boundary
  // module and store.
  desktop.AddFactory(&factory);
  // The process ID in the path keeps test runs going on at the same time from sharing a directory.
  fs::path file = fs::path(::testing::TempDir()) / ("bnd-project-" + std::to_string(getpid())) / "board.kproj";
  std::vector<std::string> image;
  {
    // The first project lives only in this block, so what the second one shows can only come from
    // the file. The image is declared outside to survive it.
    QuorraProject project(L"board", AString(), &desktop);
    DesignBase* design = project.GetDesignManager().AddDesign(factory.CreateDesign(&project, L"Board"));
    CTestBoundaryModule* module = ModuleOf(design);
    std::vector<std::int32_t> faces;
    mgr->GetTopology(nullptr)->GetFaceIDs(board.substrate, faces);
    AddNamed(*module->GetManagerForEdit(), kPerfE, L"Ground", new CEntityIDList(CModuleFixture::FacesList({faces[0]})));
    AddNamed(*module->GetManagerForEdit(), kWavePort, L"Feed", new CEntityIDList(CModuleFixture::FacesList({faces[1]})));
    AddNamed(*module->GetManagerForEdit(), kImpedance, L"Skin", new CEntityIDList(CModuleFixture::FacesList({faces[2], faces[3]})));
    image = StoreImage(*module->GetManager());
    fs::create_directories(file.parent_path());
    AString error;
    ASSERT_TRUE(project.Save(AString(file.string()), &error)) << error.ToUtf8();
  }
  QuorraProject reopened(L"", AString(), &desktop);
  AString error;
  ASSERT_EQ(reopened.Open(AString(file.string()), &error), io::k_Read) << error.ToUtf8();
  ASSERT_EQ(reopened.GetDesignManager().GetNumDesigns(), 1u);
  DesignBase* design = reopened.GetDesignManager().FindDesign(L"Board");
  ASSERT_NE(design, nullptr);
  EXPECT_EQ(StoreImage(*ModuleOf(design)->GetManager()), image);
  // The factory is declared after the desktop and is destroyed before it, so its registration is
  // taken out first.
  desktop.RemoveFactory(&factory);
  fs::remove_all(file.parent_path());
}

}  // namespace
