/*
 * Checks the material look-ups and the dataset-edit test, both for their results and for the
 * assertion reports they raise. The material tests share a substrate with simple, anisotropic and
 * thermally modified properties, built afresh in each test. The dataset tests attach information
 * records to a dummy command and ask whether given values are affected. An AssertRecorder collects
 * the reports where a test expects some, or expects none.
 */
#include "kessel/design/EMUtilities.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "host/plinth/Id.h"
#include "host/viewkit/DatasetCommandInfo.h"
#include "host/viewkit/QuorraCommand.h"

namespace {

std::unique_ptr<CMatSimpleProperty> Simple(double v) {
  return std::make_unique<CMatSimpleProperty>(Value(v, Units::kNoUnits));
}

// A substrate: permittivity 4.4; anisotropic permeability (1, 2, 6); a
// conductivity with a thermal modifier of 0.5.
struct Substrate {
  CMaterial m{L"FR4"};
  Substrate() {
    m.SetProperty(CMatProperty::k_Permittivity, Simple(4.4));
    // Three different components make a mix-up visible, and their sum of 9 divides exactly by 3.
    m.SetProperty(CMatProperty::k_Permeability,
                  std::make_unique<CMatAnisoProperty>(Value(1.0, 90), Value(2.0, 90), Value(6.0, 90)));
    m.SetProperty(CMatProperty::k_Conductivity, Simple(100.0));
    auto thermal = std::make_unique<CMatThermalModifierData>();
    // The factor is given as an expression text, so the look-up has to evaluate it; it is bound to
    // component 0 only.
    thermal->SetModifier(CMatProperty::k_Conductivity, 0, Value(L"1/2", Units::kNoUnits));
    m.SetMaterialModifierData(0, std::move(thermal));
  }
};

TEST(MaterialProperties, ValuesOfMissingSimpleAndAnisotropicProperties) {
  Substrate s;
  AssertRecorder asserts;
  Value v;
  GetMaterialPropertyValue(&s.m, CMatProperty::k_DielectricLossTangent, 0, v);  // missing
  // The substrate never sets this property, so 0 is its default and not a stored number.
  EXPECT_EQ(v.GetValue(), 0.0);
  GetMaterialPropertyValue(&s.m, CMatProperty::k_Permittivity, 0, v);  // simple
  EXPECT_EQ(v.GetValue(), 4.4);
  EXPECT_EQ(GetMaterialPropertyText(&s.m, CMatProperty::k_Permittivity, 0), L"4.4");
  const double components[] = {1.0, 2.0, 6.0};
  for (int c = 0; c < 3; ++c) {
    GetMaterialPropertyValue(&s.m, CMatProperty::k_Permeability, c, v);
    // Exact comparison works because the stored numbers come back without arithmetic.
    EXPECT_EQ(v.GetValue(), components[c]);
  }
  // Neither a missing property nor a valid component may raise a report.
  EXPECT_EQ(asserts.Count(), 0u);
  // Component 3 of an anisotropic property: reported, and the default (1 for permeability).
  GetMaterialPropertyValue(&s.m, CMatProperty::k_Permeability, 3, v);
  // The loop left 6 in v, so reading 1 shows that the default was written and not that v was left
  // alone.
  EXPECT_EQ(v.GetValue(), 1.0);
  EXPECT_TRUE(asserts.Has("0"));
  // Missing with a default of 1, and no material at all.
  EXPECT_EQ(GetIsotropicMaterialPropertyValue(nullptr, CMatProperty::k_Permittivity), 1.0);
  // Anisotropic: the mean of three, (1 + 2 + 6) / 3 = 3 exactly.
  EXPECT_EQ(GetIsotropicMaterialPropertyValue(&s.m, CMatProperty::k_Permeability), 3.0);
  // The simple property takes the direct path, with no averaging.
  EXPECT_EQ(GetIsotropicMaterialPropertyValue(&s.m, CMatProperty::k_Permittivity), 4.4);
}

TEST(MaterialProperties, ThermalModifierScalesWhenAsked) {
  Substrate s;
  EXPECT_EQ(GetMaterialPropertyValueWithThermalModifier(&s.m, CMatProperty::k_Conductivity, 0, false), 100.0);
  // 100 times 1/2; the call above shows that the same modifier is ignored without the flag.
  EXPECT_EQ(GetMaterialPropertyValueWithThermalModifier(&s.m, CMatProperty::k_Conductivity, 0, true), 50.0);
  // No modifier for another component or property.
  EXPECT_EQ(GetMaterialPropertyValueWithThermalModifier(&s.m, CMatProperty::k_Permittivity, 0, true), 4.4);
  EXPECT_TRUE(DoesMaterialDependOnTemperature(&s.m));
  CMaterial plain(L"vacuum");
  EXPECT_FALSE(DoesMaterialDependOnTemperature(&plain));
  EXPECT_FALSE(DoesMaterialDependOnTemperature(nullptr));
  // Modifiers that are all empty do not count.
  auto empty = std::make_unique<CMatThermalModifierData>();
  // The entry exists in the modifier map but its expression is empty, so a test for a non-empty
  // map would wrongly answer true.
  empty->SetModifier(CMatProperty::k_Conductivity, 0, Value());
  plain.SetMaterialModifierData(0, std::move(empty));
  EXPECT_FALSE(DoesMaterialDependOnTemperature(&plain));
}

// The isotropic mean of an anisotropic property takes the components as
// stored: a thermal modifier on one of them changes the component's value
// with the modifier applied, never the mean.
TEST(MaterialProperties, IsotropicMeanIgnoresThermalModifiersOfComponents) {
  Substrate s;
  auto thermal = std::make_unique<CMatThermalModifierData>();
  thermal->SetModifier(CMatProperty::k_Permeability, 2, Value(L"1/2", Units::kNoUnits));
  // Slot 0 is the one the look-ups read.
  s.m.SetMaterialModifierData(0, std::move(thermal));
  // 6 times 1/2 is 3, while component 1 below has no entry of its own and stays 2.
  EXPECT_EQ(GetMaterialPropertyValueWithThermalModifier(&s.m, CMatProperty::k_Permeability, 2, true), 3.0);
  EXPECT_EQ(GetMaterialPropertyValueWithThermalModifier(&s.m, CMatProperty::k_Permeability, 2, false), 6.0);
  EXPECT_EQ(GetMaterialPropertyValueWithThermalModifier(&s.m, CMatProperty::k_Permeability, 1, true), 2.0);
  // (1 + 2 + 6) / 3 = 3 exactly; with the modifier it would be 2.
  EXPECT_EQ(GetIsotropicMaterialPropertyValue(&s.m, CMatProperty::k_Permeability), 3.0);
}

TEST(MaterialProperties, SimplePropertyAccessRefusesOtherKinds) {
  Substrate s;
  AssertRecorder asserts;
  // The fallback is 0 and not permeability's default of 1, because this function is given no
  // property id to look a default up with.
  EXPECT_EQ(GetSimplePropertyValue(s.m.GetProperty(CMatProperty::k_Permeability)), 0.0);
  Value keep(L"7", Units::kNoUnits);
  GetSimplePropertyData(s.m.GetProperty(CMatProperty::k_Permeability), keep);
  // The refused call must leave the caller's value as it was.
  EXPECT_EQ(keep.GetText(), L"7");
  // One report for each of the two refused calls.
  EXPECT_EQ(asserts.Count(), 2u);
}

// A concrete command is needed only to carry information records; these tests never run DoIt.
class DummyCmd : public QuorraCommand {
public:
  DummyCmd() : QuorraCommand(nullptr, nullptr) {}
  bool DoIt() override { return true; }
};

TEST(DatasetEdits, AffectOnlyValuesThatReferToAnEditedDataset) {
  Value direct(L"pwl(ds_loss, Temp)", Units::kNoUnits);
  Value nested(L"2*sin(pwl($ds_proj, Freq))+1", Units::kNoUnits);
  Value plain(L"3mm", Units::kNoUnits);
  struct Case {
    const char* what;
    std::vector<AString> edited;  // design datasets edited; empty: an info without edits
    // Separates a command without a record from one whose record lists no edits; both must answer
    // false, by different paths.
    bool withInfo;
    // These point to the locals above, which outlive the cases.
    std::vector<const Value*> values;
    bool affected;
  };
  const Case cases[] = {
      {"no dataset info", {}, false, {&direct}, false},
      {"info without edits", {}, true, {&direct, &nested}, false},
      {"empty list of values", {L"ds_loss"}, true, {}, false},
      {"edited dataset referenced", {L"ds_loss"}, true, {&plain, &direct}, true},
      {"referenced inside an expression", {L"$ds_proj"}, true, {&nested}, true},
      {"another dataset edited", {L"ds_other"}, true, {&direct, &nested, &plain}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new command for each case keeps the records of one case out of the next.
    DummyCmd cmd;
    if (c.withInfo) {
      auto info = std::make_unique<DatasetCommandInfo>();
      for (const AString& ds : c.edited) info->AddEditedDataset(ds);
      cmd.AddInfo(id::kDesignDataset, std::move(info));
    }
    EXPECT_EQ(IsAffectedByDatasetEdit(c.values, &cmd), c.affected);
  }
}

TEST(DatasetEdits, WrongRecordsAreReported) {
  Value direct(L"pwl(ds_loss, Temp)", Units::kNoUnits);
  AssertRecorder asserts;
  DummyCmd project;
  project.AddInfo(id::kProjectDataset, std::make_unique<DatasetCommandInfo>());
  // The report does not end the look-up; the answer is false because the command has no design
  // record.
  EXPECT_FALSE(IsAffectedByDatasetEdit({&direct}, &project));
  EXPECT_TRUE(asserts.Has("!icmd->GetInfo(id::kProjectDataset)"));
  DummyCmd foreign;
  // A plain base-class record under the design id makes the cast to DatasetCommandInfo fail.
  foreign.AddInfo(id::kDesignDataset, std::make_unique<QuorraCommandInfo>(1, 0));
  EXPECT_FALSE(IsAffectedByDatasetEdit({&direct}, &foreign));
  // The recorder is asked for the condition text, so rewording it in the check breaks this test.
  EXPECT_TRUE(asserts.Has("realDesignDatasetInfo"));
}

}  // namespace
