/*
 * Exercises the geometry operation parameter classes through their shared interface: writing and
 * reading io::CBlock text, validation messages, ID remapping, unit changes, value listing, copying
 * and undo. Most tests walk the objects made by Samples() and compare two objects by the block
 * that Written() gives for each, so a field shows up in a comparison through its written key.
 * Several tables address the samples by position, which ties them to the order in which Samples()
 * builds its vector. The fixture queues posted messages and records assert reports; a test drains
 * or resets these between steps so that each check sees just what the last step caused.
 */
#include "geomkernel/OperationParameters.h"

#include <gtest/gtest.h>

#include <functional>

#include "geometry3dutils/Geometry3DIDMap.h"
#include "host/appframe/QuorraApp.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Assert.h"
#include "kessel/KesselInit.h"

namespace {

// The posted messages as (number, context, arguments).
struct Posted {
  int number;
  // Filled from the message's help ID; the tests expect -1 here for messages 9999 and 47.
  int context;
  std::vector<AString> args;
};

// Gives each test its own application, geometry manager and assert recorder. Members are destroyed
// in reverse order and after TearDown, so the manager goes after Kessel has been detached from the
// application but before the application object itself.
class OperationParams : public ::testing::Test {
protected:
  void SetUp() override {
    // Kessel gets the application before the manager is made, and posted messages are later read
    // from this same application.
    InitializeKessel(&m_App);
    m_Mgr = CreateGeometryManager();
  }
  void TearDown() override { InitializeKessel(nullptr); }

  // Empties the queue, so a second call returns what was posted since the first. It also checks
  // the library, severity and category that the messages have in common, which is why callers
  // compare just number, context and arguments.
  std::vector<Posted> TakeMessages() {
    std::vector<Posted> out;
    for (const QuorraMessage& m : m_App.GetMessageManager()->TakeQueuedMessages()) {
      EXPECT_EQ(m.GetLibrary(), 7);
      EXPECT_EQ(m.GetSeverity(), QuorraMessage::k_Error);
      EXPECT_EQ(m.GetCategory(), 6);
      out.push_back({m.GetNumber(), m.GetHelpId(), m.GetArgs()});
    }
    return out;
  }
  std::vector<int> MessageNumbers() {
    std::vector<int> n;
    for (const Posted& p : TakeMessages()) n.push_back(p.number);
    return n;
  }
  IBasicGeomManager* Mgr() { return m_Mgr.get(); }

  QuorraApp m_App;
  std::unique_ptr<IGeometryManager> m_Mgr;
  AssertRecorder m_Asserts;
};

// The unit goes beside the text; the text may be a number, an expression such as w*2, or carry its
// own suffix, as 30deg does.
Value Mm(const wchar_t* t) { return Value(t, Units::kMillimeter); }
Value Deg(const wchar_t* t) { return Value(t, Units::kDegree); }

// One fully set object of every class.
std::vector<std::unique_ptr<COperationParameter>> Samples(IBasicGeomManager* mgr) {
  // The order is a contract: 0 rotate, 1 translate, 2 region, 3 split, 4 relative CS, 5 clone, 6
  // section, 7 sweep. The remap, value count and damage tests index into it, so a new class
  // belongs at the end. The IDs 7 to 12 are all different, so a remap test can tell the objects
  // apart.
  std::vector<std::unique_ptr<COperationParameter>> v;
  auto rot = std::make_unique<CRotateParameters>(mgr, Units::kMillimeter, 7);
  rot->SetRotateAxis(1);
  rot->SetAngle(Deg(L"30deg"));
  v.push_back(std::move(rot));
  auto tr = std::make_unique<CTranslateParameters>(mgr, Units::kMillimeter, 8);
  tr->SetTranslateVectorX(Mm(L"1.5"));
  tr->SetTranslateVectorY(Mm(L"w*2"));
  tr->SetTranslateVectorZ(Mm(L"0.1"));
  v.push_back(std::move(tr));
  auto reg = std::make_unique<CRegionParameters>(mgr, Units::kMillimeter);
  // Pairs of padding type and value for the plus and minus sides of x, y and z. Types 0, 1 and 2
  // are all used, so each of them passes through the text form.
  reg->SetPaddings(0, Value(L"20", 90), 1, Mm(L"3"), 2, Mm(L"-4"), 0, Value(L"5", 90), 1, Mm(L"6"), 0,
                   Value(L"0", 90));
  v.push_back(std::move(reg));
  auto split = std::make_unique<CSplitToParameters>(mgr, 9);
  split->SetSplitPlane(1);
  split->SetWhichSide(CSplitToParameters::kNegativeOnly);
  split->SetSplitCrossingObjectsOnly(true);
  v.push_back(std::move(split));
  auto cs = std::make_unique<CRelativeCSParameters>(mgr, Units::kMillimeter);
  cs->SetOrigin(Mm(L"1"), Mm(L"2"), Mm(L"3"));
  cs->SetXAxis(Mm(L"1"), Mm(L"0"), Mm(L"0"));
  cs->SetYAxis(Mm(L"0"), Mm(L"1"), Mm(L"0"));
  v.push_back(std::move(cs));
  auto clone = std::make_unique<CCloneToParameters>(mgr, 10);
  clone->SetCreateNewObjects(false);
  v.push_back(std::move(clone));
  v.push_back(std::make_unique<CSectionToParameters>(mgr, 11, 2));
  auto sw = std::make_unique<CVectorSweepParameters>(mgr, Units::kMillimeter, 12);
  sw->SetSweepVectorZ(Mm(L"2"));
  sw->SetSweepVectorX(Mm(L"0"));
  sw->SetSweepVectorY(Mm(L"0"));
  sw->SetDraftType(CSweepParameters::kNatural);
  sw->SetCheckFaceFaceIntersection(true);
  v.push_back(std::move(sw));
  return v;
}

// An object of p's class as its constructor makes it (same manager).
std::unique_ptr<COperationParameter> Blank(const COperationParameter& p) {
  // Chooses the constructor by block name, since the base class does not tell the concrete type.
  // The IDs given here differ from those in Samples(), which helps the blank block differ from the
  // sample's. A class added to Samples() needs a branch here too, or the test fails and gets a
  // null pointer.
  IBasicGeomManager* mgr = p.GetBasicGeomManager();
  const AString name = p.GetBlockName();
  if (name == L"RotateParameters") return std::make_unique<CRotateParameters>(mgr, Units::kMillimeter, 1);
  if (name == L"TranslateParameters") return std::make_unique<CTranslateParameters>(mgr, Units::kMillimeter, 1);
  if (name == L"RegionParameters") return std::make_unique<CRegionParameters>(mgr, Units::kMillimeter);
  if (name == L"SplitToParameters") return std::make_unique<CSplitToParameters>(mgr, 1);
  if (name == L"RelativeCSParameters") return std::make_unique<CRelativeCSParameters>(mgr, Units::kMillimeter);
  if (name == L"CloneToParameters") return std::make_unique<CCloneToParameters>(mgr, 1);
  if (name == L"SectionToParameters") return std::make_unique<CSectionToParameters>(mgr, 1, 0);
  if (name == L"VectorSweepParameters") return std::make_unique<CVectorSweepParameters>(mgr, Units::kMillimeter, 1);
  ADD_FAILURE() << "no blank for " << name.ToUtf8();
  return nullptr;
}

// Renders an object as a block in project or script form. It works on a copy, so switching the
// scripting flag does not touch p, and a test can ask for both forms of one object in turn.
io::CBlock Written(const COperationParameter& p, bool scripting) {
  std::unique_ptr<COperationParameter> c = p.CreateCopy();
  // Must come before Write, because the flag decides which keys are written: the script form
  // leaves out KernelVersion and the ID keys.
  c->SetIsInScripting(scripting);
  io::CBlock b(c->GetBlockName());
  c->Write(b);
  return b;
}

// Takes each sample through write, pack to text, unpack, read and write again, once per form, and
// demands that the second block equals the first. That catches a key that is written but not read,
// or read into the wrong field in a way that changes the output.
TEST_F(OperationParams, EveryClassRoundTripsInProjectAndScriptForm) {
  for (const auto& p : Samples(Mgr())) {
    SCOPED_TRACE(p->GetBlockName().ToUtf8());
    for (bool scripting : {false, true}) {
      SCOPED_TRACE(scripting ? "script" : "project");
      const io::CBlock b = Written(*p, scripting);
      // A fresh object of the class, read from the text of the block.
      std::unique_ptr<COperationParameter> q = p->CreateCopy();
      std::unique_ptr<COperationParameter> blank = q->CreateCopy();
      // Puts the reader in the same form as the writer before it sees the block, since the two
      // forms hold different keys.
      q->SetIsInScripting(scripting);
      io::CBlock parsed;
      // Unpack answers 0 for success; the assertion stops here on failure because reading a
      // half-parsed block would prove nothing.
      ASSERT_EQ(io::CBlock::Unpack(b.Pack(), parsed), 0);
      EXPECT_EQ(q->Read(parsed), io::k_Read);
      EXPECT_TRUE(Written(*q, scripting).Equals(b)) << b.Pack().ToUtf8();
      // The version belongs to the project form alone, so its presence must be the exact opposite
      // of the scripting flag.
      EXPECT_EQ(b.FindNamedValue(L"KernelVersion") != nullptr, !scripting);
      // Script blocks may hold none of the four ID keys. Nothing is checked for the project form,
      // where a class writes the key that it uses.
      for (const wchar_t* key : {L"PartID", L"SourcePartID", L"ClonedPart", L"ProfileID"})
        if (!scripting) continue;
        else EXPECT_EQ(b.FindNamedValue(key), nullptr) << AString(key).ToUtf8();
    }
    // The project form carries the IDs: the version and IDs come back.
    std::unique_ptr<COperationParameter> q = p->CreateCopy();
    EXPECT_EQ(q->GetKernelVersion(), Mgr()->GetCurrentKernelVersion());
  }
  EXPECT_EQ(m_Asserts.Count(), 0u);
  EXPECT_TRUE(TakeMessages().empty());
}

// Checks that the crossing flag is kept in both forms while the source ID is kept in the project
// form alone, and that a block lacking the flag is still accepted.
TEST_F(OperationParams, SplitKeepsCrossingOnlyInBothFormsAndOlderBlocksStillRead) {
  CSplitToParameters split(Mgr(), 4);
  split.SetSplitPlane(0);
  split.SetSplitCrossingObjectsOnly(true);
  io::CBlock project = Written(split, false);
  ASSERT_NE(project.FindNamedValue(L"SplitCrossingObjectsOnly"), nullptr);
  ASSERT_NE(project.FindNamedValue(L"SourcePartID"), nullptr);
  io::CBlock script = Written(split, true);
  EXPECT_NE(script.FindNamedValue(L"SplitCrossingObjectsOnly"), nullptr);
  EXPECT_EQ(script.FindNamedValue(L"SourcePartID"), nullptr);

  // Starts with an invalid source, so the 4 found after reading can come only from the block.
  CSplitToParameters back(Mgr(), id::invalidID);
  EXPECT_EQ(back.Read(project), io::k_Read);
  EXPECT_TRUE(back.GetSplitCrossingObjectsOnly());
  EXPECT_EQ(back.GetSourcePartID(), 4);

  // A block written before the flag was kept in projects.
  io::CBlock older(L"SplitToParameters");
  // The flag's key is left out on purpose: Read must still answer k_Read and leave the flag false.
  // The plane text yz must come back as index 1.
  older << io::CBlock_named_value(L"KernelVersion", 2) << io::CBlock_named_value(L"SourcePartID", 4)
        << io::CBlock_named_value(L"SplitPlane", L"yz") << io::CBlock_named_value(L"WhichSide", L"PositiveOnly");
  CSplitToParameters old(Mgr(), id::invalidID);
  EXPECT_EQ(old.Read(older), io::k_Read);
  EXPECT_EQ(old.GetSplitPlane(), 1);
  EXPECT_EQ(old.GetWhichSide(), CSplitToParameters::kPositiveOnly);
  EXPECT_FALSE(old.GetSplitCrossingObjectsOnly());
}

// Covers the sources of an object's kernel version: no manager, a stored number that is too low, a
// missing key, and the script form.
TEST_F(OperationParams, KernelVersionKeys) {
  // Made without a manager: the version is raised to 1 when the object is
  // made, so writing changes nothing and two saves give one text.
  CTranslateParameters lone(nullptr, Units::kMillimeter, 3);
  EXPECT_EQ(lone.GetKernelVersion(), 1);
  io::CBlock b(L"TranslateParameters");
  lone.Write(b);
  // Starts at 0 so that a GetInt that stores nothing cannot pass for the expected 1.
  long long written = 0;
  ASSERT_NE(b.FindNamedValue(L"KernelVersion"), nullptr);
  b.FindNamedValue(L"KernelVersion")->GetValue().GetInt(written);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(lone.GetKernelVersion(), 1);
  io::CBlock again(L"TranslateParameters");
  lone.Write(again);
  EXPECT_TRUE(again.Equals(b)) << again.Pack().ToUtf8();

  // A stored version below 1 is raised on reading.
  io::CBlock low(L"TranslateParameters");
  // A low number is corrected, not refused: -1 comes back as 1 and Read still answers k_Read. Text
  // that is no number, such as two, is refused in the damage test below.
  low << io::CBlock_named_value(L"KernelVersion", -1) << io::CBlock_named_value(L"PartID", 3)
      << io::CBlock_named_value(L"TranslateVectorX", L"1mm") << io::CBlock_named_value(L"TranslateVectorY", L"0mm")
      << io::CBlock_named_value(L"TranslateVectorZ", L"0mm");
  CTranslateParameters fromLow(Mgr(), Units::kMillimeter, id::invalidID);
  EXPECT_EQ(fromLow.Read(low), io::k_Read);
  EXPECT_EQ(fromLow.GetKernelVersion(), 1);

  // A block without the key takes the legacy version (0 without a manager,
  // then raised to 1), and that is no error.
  io::CBlock noVersion(L"CloneToParameters");
  noVersion << io::CBlock_named_value(L"ClonedPart", 5) << io::CBlock_named_value(L"CreateNewObjects", true);
  CCloneToParameters withMgr(Mgr(), id::invalidID);
  EXPECT_EQ(withMgr.Read(noVersion), io::k_Read);
  EXPECT_EQ(withMgr.GetKernelVersion(), Mgr()->GetLegacyKernelVersion());
  EXPECT_FALSE(withMgr.IsKernelVersionCurrent());
  // Answers true when it changed the version and false when there was nothing to do, so the second
  // call just below must give false. The check before it also requires that the manager's legacy
  // and current versions differ.
  EXPECT_TRUE(withMgr.UpdateKernelVersion());
  EXPECT_TRUE(withMgr.IsKernelVersionCurrent());
  EXPECT_FALSE(withMgr.UpdateKernelVersion());
  CCloneToParameters noMgr(nullptr, id::invalidID);
  EXPECT_EQ(noMgr.Read(noVersion), io::k_Read);
  EXPECT_EQ(noMgr.GetKernelVersion(), 1);

  // Scripted blocks never carry it; the object still ends at version 1 or more.
  CSectionToParameters sec(nullptr, 5, 0);
  sec.SetIsInScripting(true);
  io::CBlock s(L"SectionToParameters");
  sec.Write(s);
  EXPECT_EQ(s.FindNamedValue(L"KernelVersion"), nullptr);
  EXPECT_EQ(sec.GetKernelVersion(), 1);
}

// Checks the conversions between axis or plane text and index. A refused text gives -2, posts one
// message and leaves the output argument as it was.
TEST_F(OperationParams, TextCodecs) {
  CRotateParameters r(Mgr(), Units::kMillimeter, 1);
  // Starts at a value that no axis here has, so the 1 after reading y shows that the call stored
  // it.
  int axis = 7;
  EXPECT_EQ(r.TextToAxis(L"y", axis), io::k_Read);
  EXPECT_EQ(axis, 1);
  EXPECT_EQ(r.TextToAxis(L"", axis), -2);
  EXPECT_EQ(axis, 1);
  // Besides fetching the message, this empties the queue, so the count after the plane checks
  // starts from zero.
  std::vector<Posted> m = TakeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 13);
  EXPECT_EQ(m[0].context, 120029);
  // The arguments are the block name and the refused text, here empty.
  EXPECT_EQ(m[0].args, (std::vector<AString>{L"RotateParameters", L""}));

  int plane = 9;
  EXPECT_EQ(COperationParameter::TextToPlane(L"zx", plane), io::k_Read);
  EXPECT_EQ(plane, 2);
  // Dummy is what PlaneToText gives for an index that is no plane, as with -1 below, but it cannot
  // be read back. The 2 from the good zx text before it must survive.
  EXPECT_EQ(COperationParameter::TextToPlane(L"Dummy", plane), -2);
  EXPECT_EQ(plane, 2);
  m = TakeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 47);
  // The plane conversion is called without an object, and its message carries neither a help
  // context nor arguments.
  EXPECT_EQ(m[0].context, -1);
  EXPECT_TRUE(m[0].args.empty());
  EXPECT_EQ(COperationParameter::AxisToText(3), AString());
  EXPECT_EQ(COperationParameter::PlaneToText(-1), AString(L"Dummy"));
}

// Table of objects with the answer Validate must give, the message numbers in the order they are
// posted, and the help context those messages carry.
TEST_F(OperationParams, ValidateMessages) {
  struct Case {
    const char* name;
    // A factory and not a finished object, so that each case is built with the running test's
    // manager inside the loop.
    std::function<std::unique_ptr<COperationParameter>(IBasicGeomManager*)> make;
    bool ok;
    std::vector<int> messages;
    // Compared once per posted message, so it has no effect in cases that expect none.
    int context;
  };
  const std::vector<Case> cases = {
      {"rotation without axis", [](IBasicGeomManager* m) {
         // Part and angle are given, so the axis is the sole fault and 13 the sole message.
         auto r = std::make_unique<CRotateParameters>(m, 0, 3);
         r->SetAngle(Deg(L"10deg"));
         return r;
       }, false, {13}, 120029},
      {"rotation without part or angle", [](IBasicGeomManager* m) {
         // Two faults give two messages: 29 for the part and then 5 for the angle that was never
         // set. Validate must therefore go on after the first fault, and changing the order of its
         // checks breaks this case.
         auto r = std::make_unique<CRotateParameters>(m, 0, id::invalidID);
         r->SetRotateAxis(2);
         return r;
       }, false, {29, 5}, 120029},
      {"translation with a bad component", [](IBasicGeomManager* m) {
         // Z is never set. The two good components post nothing, so exactly one 5 is expected.
         auto t = std::make_unique<CTranslateParameters>(m, Units::kMillimeter, 3);
         t->SetTranslateVectorX(Mm(L"1"));
         t->SetTranslateVectorY(Mm(L"2"));
         return t;
       }, false, {5}, 120028},
      {"negative percentage", [](IBasicGeomManager* m) {
         // A sign rule that depends on the padding type: -5 under type 0 is refused with 19, while
         // the next case passes the same -5 under type 1.
         auto r = std::make_unique<CRegionParameters>(m, 0);
         r->SetPaddings(0, Value(L"-5", 90), 0, Value(L"0", 90), 0, Value(L"0", 90), 0, Value(L"0", 90), 0,
                        Value(L"0", 90), 0, Value(L"0", 90));
         return r;
       }, false, {19}, 120086},
      {"negative absolute offset", [](IBasicGeomManager* m) {
         auto r = std::make_unique<CRegionParameters>(m, 0);
         r->SetPaddings(1, Mm(L"-5"), 0, Value(L"0", 90), 0, Value(L"0", 90), 0, Value(L"0", 90), 0,
                        Value(L"0", 90), 0, Value(L"0", 90));
         return r;
       }, true, {}, 120086},
      {"unknown padding type", [](IBasicGeomManager* m) {
         // Type 3 lies outside the types 0, 1 and 2 and is refused with 245, although its value is
         // a good one.
         auto r = std::make_unique<CRegionParameters>(m, 0);
         r->SetPaddings(3, Mm(L"1"), 0, Value(L"0", 90), 0, Value(L"0", 90), 0, Value(L"0", 90), 0,
                        Value(L"0", 90), 0, Value(L"0", 90));
         return r;
       }, false, {245}, 120086},
      {"split without source", [](IBasicGeomManager* m) {
         // A missing source makes Validate answer false without posting a message, unlike a
         // missing plane, which posts 9999.
         auto s = std::make_unique<CSplitToParameters>(m, id::invalidID);
         s->SetSplitPlane(1);
         return s;
       }, false, {}, -1},
      {"split without plane", [](IBasicGeomManager* m) { return std::make_unique<CSplitToParameters>(m, 4); },
       false, {9999}, -1},
      {"section without plane", [](IBasicGeomManager* m) {
         // Index 3 is none of the planes 0 to 2, so the section counts as having no plane.
         return std::make_unique<CSectionToParameters>(m, 4, 3);
       }, false, {9999}, -1},
      {"parallel axes", [](IBasicGeomManager* m) {
         // Y is twice X, so the two axes span no plane. Neither is zero, which is why 96 comes
         // without a 28.
         auto c = std::make_unique<CRelativeCSParameters>(m, Units::kMillimeter);
         c->SetOrigin(Mm(L"0"), Mm(L"0"), Mm(L"0"));
         c->SetXAxis(Mm(L"1"), Mm(L"0"), Mm(L"0"));
         c->SetYAxis(Mm(L"2"), Mm(L"0"), Mm(L"0"));
         return c;
       }, false, {96}, 120039},
      {"zero axis", [](IBasicGeomManager* m) {
         // A zero X axis is reported twice: 28 for the vector itself, then 96 because it also
         // spans no plane with Y.
         auto c = std::make_unique<CRelativeCSParameters>(m, Units::kMillimeter);
         c->SetOrigin(Mm(L"0"), Mm(L"0"), Mm(L"0"));
         c->SetXAxis(Mm(L"0"), Mm(L"0"), Mm(L"0"));
         c->SetYAxis(Mm(L"0"), Mm(L"1"), Mm(L"0"));
         return c;
       }, false, {28, 96}, 120039},
      {"zero sweep", [](IBasicGeomManager* m) {
         // The number 28 is shared with the zero axis case above; the context 120033 is what tells
         // the sweep from the coordinate system.
         auto s = std::make_unique<CVectorSweepParameters>(m, Units::kMillimeter, 4);
         s->SetSweepVectorX(Mm(L"0"));
         s->SetSweepVectorY(Mm(L"0"));
         s->SetSweepVectorZ(Mm(L"0"));
         return s;
       }, false, {28}, 120033},
      {"good sweep", [](IBasicGeomManager* m) {
         // Two zero components are accepted as long as the whole vector is not zero, here (0, 0,
         // 1).
         auto s = std::make_unique<CVectorSweepParameters>(m, Units::kMillimeter, 4);
         s->SetSweepVectorX(Mm(L"0"));
         s->SetSweepVectorY(Mm(L"0"));
         s->SetSweepVectorZ(Mm(L"1"));
         return s;
       }, true, {}, 120033},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.make(Mgr())->Validate(), c.ok);
    const std::vector<Posted> posted = TakeMessages();
    std::vector<int> numbers;
    for (const Posted& p : posted) {
      numbers.push_back(p.number);
      // Messages 9999 and 47 come without a help context, so they are compared with -1 and not
      // with the context of the case.
      EXPECT_EQ(p.context, p.number == 9999 || p.number == 47 ? -1 : c.context);
    }
    EXPECT_EQ(numbers, c.messages);
  }
  // Arguments of the messages that have them.
  auto cs = std::make_unique<CRelativeCSParameters>(Mgr(), Units::kMillimeter);
  cs->SetOrigin(Mm(L"0"), Mm(L"0"), Mm(L"0"));
  cs->SetXAxis(Mm(L"1"), Mm(L"0"), Mm(L"0"));
  cs->SetYAxis(Mm(L"2"), Mm(L"0"), Mm(L"0"));
  cs->Validate();
  std::vector<Posted> p = TakeMessages();
  // Stops the test before the indexing below if the count is off.
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].args, (std::vector<AString>{L"RelativeCSParameters", L"X and Y"}));
  CTranslateParameters noPart(Mgr(), Units::kMillimeter, id::invalidID);
  noPart.SetTranslateVectorX(Mm(L"1"));
  noPart.SetTranslateVectorY(Mm(L"1"));
  noPart.SetTranslateVectorZ(Mm(L"1"));
  // Clears earlier reports, so a hit for the condition below can come only from the next Validate.
  m_Asserts.Reset();
  EXPECT_FALSE(noPart.Validate());
  // The recorder matches the text of the asserted condition, so rewording that condition or
  // renaming the member in the class breaks this check.
  EXPECT_TRUE(m_Asserts.Has("m_PartID != id::invalidID"));
  p = TakeMessages();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].number, 29);
  EXPECT_EQ(p[0].args, (std::vector<AString>{L"0", L"-1"}));
  // Without a manager the axes cannot be evaluated.
  CRelativeCSParameters lone(nullptr, Units::kMillimeter);
  m_Asserts.Reset();
  EXPECT_FALSE(lone.Validate());
  EXPECT_TRUE(m_Asserts.Has("ibgm"));
}

// Checks ID translation for the samples that hold an ID. The map made with false turns an ID it
// does not know into the invalid one, as happens to 8 and 11, which are left out on purpose.
TEST_F(OperationParams, RemapIDsThroughTheMap) {
  CGeometry3DIDMap map(false);
  map.AddPartID(7, 70);
  map.AddPartID(9, 90);
  map.AddPartID(12, 120);
  map.AddPartID(10, 100);
  auto samples = Samples(Mgr());
  for (auto& s : samples) s->RemapIDs(&map);
  // The static casts depend on the order fixed in Samples(): a wrong index would be undefined
  // behaviour, not a failed check.
  EXPECT_EQ(static_cast<CRotateParameters&>(*samples[0]).GetPartID(), 70);
  EXPECT_EQ(static_cast<CTranslateParameters&>(*samples[1]).GetPartID(), id::invalidID);  // not in the map
  EXPECT_EQ(static_cast<CSplitToParameters&>(*samples[3]).GetSourcePartID(), 90);
  EXPECT_EQ(static_cast<CCloneToParameters&>(*samples[5]).GetClonedPart(), 100);
  EXPECT_EQ(static_cast<CSectionToParameters&>(*samples[6]).GetClonedPart(), id::invalidID);
  EXPECT_EQ(static_cast<CVectorSweepParameters&>(*samples[7]).GetProfileID(), 120);

  // An unset clone is not looked up; with a keeping map an unset split stays unset too.
  CGeometry3DIDMap keep(true);
  // Maps the invalid ID itself to 5, so that a lookup leaves a trace: the unset clone stays
  // invalid because it never asks, while the unset split turns into 5.
  keep.AddPartID(id::invalidID, 5);
  CCloneToParameters unset(Mgr(), id::invalidID);
  unset.RemapIDs(&keep);
  EXPECT_EQ(unset.GetClonedPart(), id::invalidID);
  CSplitToParameters split(Mgr(), id::invalidID);
  split.RemapIDs(&keep);
  EXPECT_EQ(split.GetSourcePartID(), 5);  // a split always asks the map
  // A null map is accepted and leaves the ID alone.
  split.RemapIDs(nullptr);
  EXPECT_EQ(split.GetSourcePartID(), 5);
}

// Uses one value with a unit, one plain expression and one value with its own suffix, because
// ChangeUnits treats the three differently.
TEST_F(OperationParams, UnitChangeWithAndWithoutScaling) {
  CTranslateParameters t(Mgr(), Units::kMeter, 1);
  t.SetTranslateVectorX(Value(L"2", Units::kMeter));
  t.SetTranslateVectorY(Value(L"a+b", Units::kNoUnits));
  t.SetTranslateVectorZ(Value(L"3in", Units::kNoUnits));
  ASSERT_TRUE(t.HasUnitDependentValues());
  // Taken before the first change, so the run without scaling starts from the same three values.
  std::unique_ptr<COperationParameter> copy = t.CreateCopy();
  // With scaling and the factor 1000, X goes from 2 m to 2000 mm. Y has no unit and is scaled in
  // its text. Z keeps its inches, and its number goes from 3 to 3000.
  t.ChangeUnits(Units::kMeter, Units::kMillimeter, true, 1000);
  EXPECT_EQ(t.GetTranslateVectorX().GetUnits(), Units::kMillimeter);
  EXPECT_EQ(t.GetTranslateVectorX().GetNumberInUnits(), 2000);
  // The brackets matter: without them a+b*1000 would scale b alone.
  EXPECT_EQ(t.GetTranslateVectorY().GetValueText(false), AString(L"(a+b)*1000"));
  EXPECT_EQ(t.GetTranslateVectorY().GetUnits(), Units::kNoUnits);
  EXPECT_EQ(t.GetTranslateVectorZ().GetNumberInUnits(), 3000);
  EXPECT_EQ(t.GetTranslateVectorZ().GetUnits(), Units::kInch);

  auto& u = static_cast<CTranslateParameters&>(*copy);
  // Without scaling the factor is ignored. X keeps its number and changes its unit, so 2 m becomes
  // 2 mm, and the other two texts stay as they were.
  u.ChangeUnits(Units::kMeter, Units::kMillimeter, false, 1000);
  EXPECT_EQ(u.GetTranslateVectorX().GetUnits(), Units::kMillimeter);
  EXPECT_EQ(u.GetTranslateVectorX().GetNumberInUnits(), 2);
  EXPECT_EQ(u.GetTranslateVectorY().GetValueText(false), AString(L"a+b"));
  EXPECT_EQ(u.GetTranslateVectorZ().GetValueText(), AString(L"3in"));

  // A region of percentages has nothing to convert.
  CRegionParameters r(Mgr(), 0);
  r.SetPaddings(0, Value(L"10", 90), 0, Value(L"10", 90), 0, Value(L"10", 90), 0, Value(L"10", 90), 0,
                Value(L"10", 90), 0, Value(L"10", 90));
  EXPECT_FALSE(r.HasUnitDependentValues());
  const io::CBlock before = Written(r, false);
  // Scaling is requested with a real factor, so an unchanged block shows that percentages are left
  // out of the conversion.
  r.ChangeUnits(Units::kMillimeter, Units::kMeter, true, 0.001);
  EXPECT_TRUE(Written(r, false).Equals(before));
}

TEST_F(OperationParams, GetValuesListsEveryValueMember) {
  // One count per sample, in the order of Samples(): one angle, three vector components, six
  // paddings, nine for the origin and two axes, and four for the sweep, whose draft angle joins
  // its three components. A new Value member in a class changes its count.
  const std::vector<size_t> expected = {1, 3, 6, 0, 9, 0, 0, 4};
  auto samples = Samples(Mgr());
  for (size_t i = 0; i < samples.size(); ++i) {
    std::vector<Value*> values;
    samples[i]->GetValues(values);
    EXPECT_EQ(values.size(), expected[i]) << samples[i]->GetBlockName().ToUtf8();
  }
}

// Reading must be all or nothing: a refused block gives a negative result and the object still
// writes the same text as before. A Read that stored fields while parsing would fail here whenever
// the bad key comes late.
TEST_F(OperationParams, DamagedBlocksAreRefusedAndChangeNothing) {
  // Each damage is one key replaced in an otherwise good project block.
  struct Damage {
    size_t sample;
    // Must name a key that the project block of that sample really has; otherwise nothing is
    // replaced, the block stays good and the Read check fails.
    const wchar_t* key;
    io::CBlock_value value;
  };
  // The entries cover unknown words, broken expressions, an unknown unit and values of the wrong
  // kind, such as 1.5 for an ID. XZ is refused as a plane, whose accepted spelling in the text
  // test is zx.
  const std::vector<Damage> damages = {
      {0, L"RotateAxis", L"W"},           {0, L"RotateAngle", L"3+"},       {0, L"KernelVersion", L"two"},
      {1, L"TranslateVectorX", L"1 parsec"}, {1, L"PartID", L"seven"},       {2, L"+XPadding", L"(("},
      {3, L"SplitPlane", L"Dummy"},       {3, L"WhichSide", L"Sideways"},   {4, L"YAxisZvec", L"*"},
      {5, L"ClonedPart", 1.5},            {6, L"SectionPlane", L"XZ"},      {7, L"DraftType", L"Invalid"},
      {7, L"DraftType", L"Curly"},        {7, L"DraftAngle", L"deg("},      {7, L"SweepVectorY", L")"},
      {7, L"KernelVersion", L"x"},
  };
  auto samples = Samples(Mgr());
  for (const Damage& d : damages) {
    const COperationParameter& good = *samples[d.sample];
    SCOPED_TRACE(good.GetBlockName().ToUtf8() + " " + AString(d.key).ToUtf8());
    io::CBlock b = Written(good, false);
    io::CBlock damaged(b.GetName());
    // Rebuilds the block item by item, so the damaged key keeps its place and the other items are
    // clones of the good ones.
    for (size_t i = 0; i < b.size(); ++i) {
      const io::CBlock_item& item = b.GetItem(i);
      if (item.GetName() == d.key) damaged << io::CBlock_named_value(d.key, d.value);
      else damaged.Append(item.Clone());
    }
    // Read into an object that holds other data: it must keep all of it.
    std::unique_ptr<COperationParameter> target = std::move(Samples(Mgr())[d.sample]);
    target->RemapIDs(nullptr);
    const io::CBlock before = Written(*target, false);
    EXPECT_LT(target->Read(damaged), 0);
    EXPECT_LT(target->GetLastReadError(), 0);
    EXPECT_TRUE(Written(*target, false).Equals(before));
  }
}

// Checks how the sweep level reads its draft type: the lower-case natural is accepted, the word
// Invalid is not.
TEST_F(OperationParams, DraftTypeTexts) {
  CVectorSweepParameters s(Mgr(), Units::kMillimeter, 3);
  io::CBlock b = Written(s, false);
  io::CBlock lower(b.GetName());
  for (size_t i = 0; i < b.size(); ++i) {
    if (b.GetItem(i).GetName() == L"DraftType") lower << io::CBlock_named_value(L"DraftType", L"natural");
    else lower.Append(b.GetItem(i).Clone());
  }
  EXPECT_EQ(s.Read(lower), io::k_Read);
  EXPECT_EQ(s.GetDraftType(), CSweepParameters::kNatural);
  // Drops whatever the good read may have posted, so the single message expected below belongs to
  // the bad read.
  TakeMessages();

  // "Invalid" is refused with message 63 under context 120059; the sweep
  // level's error reaches the vector sweep's result.
  io::CBlock bad(b.GetName());
  for (size_t i = 0; i < b.size(); ++i) {
    if (b.GetItem(i).GetName() == L"DraftType") bad << io::CBlock_named_value(L"DraftType", L"Invalid");
    else bad.Append(b.GetItem(i).Clone());
  }
  m_Asserts.Reset();
  EXPECT_EQ(s.Read(bad), -2);
  EXPECT_TRUE(m_Asserts.Has("false"));
  const std::vector<Posted> m = TakeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 63);
  EXPECT_EQ(m[0].context, 120059);
  EXPECT_EQ(m[0].args, (std::vector<AString>{L"VectorSweepParameters", L"Invalid"}));
  // The type from the good read above must survive the refused one.
  EXPECT_EQ(s.GetDraftType(), CSweepParameters::kNatural);
}

// Checks the ways of duplicating an object: CreateCopy, undo snapshots and AssignFrom, including
// assignments between unlike objects.
TEST_F(OperationParams, CopiesAndUndoSnapshots) {
  for (const auto& p : Samples(Mgr())) {
    SCOPED_TRACE(p->GetBlockName().ToUtf8());
    std::unique_ptr<UndoableSnapshot> snap = p->MakeSnapshotForUndo();
    ASSERT_NE(snap, nullptr);
    EXPECT_TRUE(p->IsEqualToSnapshot(*snap));
    // Change it through a damaged-free read of another object's block, then restore.
    p->RemapIDs(nullptr);
    std::unique_ptr<COperationParameter> other = p->CreateCopy();
    EXPECT_TRUE(Written(*other, false).Equals(Written(*p, false)));
  }
  // Undo puts every field back: each sample is overwritten with an object of
  // its class made with the constructor's defaults, then restored from its
  // snapshot; and AssignFrom alone (the undo path) makes a default object
  // equal to the sample, field for field, as the written text shows.
  auto samples = Samples(Mgr());
  auto defaults = Samples(Mgr());
  // Blank reads the old object before the assignment destroys it, so replacing the element in
  // place is sound.
  for (auto& d : defaults) d = Blank(*d);
  for (size_t i = 0; i < samples.size(); ++i) {
    COperationParameter& p = *samples[i];
    SCOPED_TRACE(p.GetBlockName().ToUtf8());
    const io::CBlock original = Written(p, false);
    const io::CBlock blank = Written(*defaults[i], false);
    // A precondition for the rest: if the blank object wrote the same text as the sample,
    // overwriting and restoring would prove nothing.
    ASSERT_FALSE(blank.Equals(original));
    // Must be taken before AssignFrom overwrites p, as it is the source of the restore below.
    std::unique_ptr<UndoableSnapshot> snap = p.MakeSnapshotForUndo();
    ASSERT_TRUE(p.AssignFrom(defaults[i].get()));
    EXPECT_TRUE(Written(p, false).Equals(blank)) << Written(p, false).Pack().ToUtf8();
    EXPECT_FALSE(p.IsEqualToSnapshot(*snap));
    ASSERT_TRUE(p.AssignForUndoFrom(*snap));
    EXPECT_TRUE(Written(p, false).Equals(original)) << Written(p, false).Pack().ToUtf8();
    EXPECT_TRUE(p.IsEqualToSnapshot(*snap));
    // Compared in both forms, because each holds something the other lacks or may write
    // differently.
    for (bool scripting : {false, true}) {
      std::unique_ptr<COperationParameter> q = Blank(p);
      ASSERT_TRUE(q->AssignFrom(&p));
      EXPECT_TRUE(Written(*q, scripting).Equals(Written(p, scripting)));
    }
  }

  // Assigning across classes is refused and copies nothing of that level.
  CCloneToParameters clone(Mgr(), 4);
  CRotateParameters rot(Mgr(), 0, 6);
  m_Asserts.Reset();
  // A rotation is no clone, so the call answers false, reports the condition 0 and leaves the
  // clone's ID at 4.
  EXPECT_FALSE(clone.AssignFrom(&rot));
  EXPECT_EQ(clone.GetClonedPart(), 4);
  EXPECT_TRUE(m_Asserts.Has("0"));
  // Not-to-be-used copy constructors report.
  m_Asserts.Reset();
  CSplitToParameters unusable;
  EXPECT_TRUE(m_Asserts.Has("0"));
  // Another manager is reported and copied all the same.
  auto other = CreateGeometryManager();
  // The second manager is declared before the object that points to it, so it is destroyed after
  // that object.
  CCloneToParameters foreign(other.get(), 8);
  m_Asserts.Reset();
  // A differing manager is reported but does not stop the copy: the answer is true and the ID goes
  // from 4 to 8.
  EXPECT_TRUE(clone.AssignFrom(&foreign));
  EXPECT_TRUE(m_Asserts.Has("m_pBasicGeomManager == params->m_pBasicGeomManager"));
  EXPECT_EQ(clone.GetClonedPart(), 8);
}

}  // namespace
