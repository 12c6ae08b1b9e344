// CProfileData: the run profile of a solve, as the engine writes it next to
// its results ("profile.kprof" in the setup's results folder).
//
// The data: int keys (the solve's stages) in order, each with a list of
// (id, group) pairs; a group is a list of tasks. A task has a name ("Adaptive
// Pass 1"), an info text ("  12345 Tetrahedra"), two status flags (both set:
// the task finished and its figures count), real and CPU time in seconds and
// memory in KB (32-bit signed).
//
// File form (our block syntax), one profile per variation key:
//   Profiles
//     Profile
//       Variation='w=''2mm'''
//       Entry
//         Key=1
//         Group
//           ID=0
//           Task('Adaptive Pass 1', '  12345 Tetrahedra', true, true, 12, 10, 51200)
//
//   CProfileData data;
//   AString error;
//   if (CProfileData::ReadProfile(path, variation, data, error) < 0) ... // damaged: error says why
//
// Reading is strict: an unknown item, a task that is not seven values of the
// right kinds or a number outside 32 bits refuses the whole file (negative
// result, the data untouched); a missing file or variation answers 2.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class CProfileDataTask {
public:
  CProfileDataTask() = default;
  CProfileDataTask(AString name, AString info, bool finished, bool counted, std::int32_t realTime,
                   std::int32_t cpuTime, std::int32_t memory)
      : m_Name(std::move(name)), m_Info(std::move(info)), m_Finished(finished), m_Counted(counted),
        m_RealTime(realTime), m_CpuTime(cpuTime), m_Memory(memory) {}
  const AString& GetName() const { return m_Name; }
  const AString& GetInfo() const { return m_Info; }
  // The two status flags.
  bool IsFinished() const { return m_Finished; }
  bool IsCounted() const { return m_Counted; }
  std::int32_t GetRealTime() const { return m_RealTime; }
  std::int32_t GetCpuTime() const { return m_CpuTime; }
  std::int32_t GetMemory() const { return m_Memory; }
  friend bool operator==(const CProfileDataTask&, const CProfileDataTask&) = default;

private:
  AString m_Name, m_Info;
  bool m_Finished = false, m_Counted = false;
  std::int32_t m_RealTime = 0, m_CpuTime = 0, m_Memory = 0;
};

class CProfileGroup : public std::vector<CProfileDataTask> {
public:
  using std::vector<CProfileDataTask>::vector;
};

class CProfileData : public std::map<int, std::vector<std::pair<std::int32_t, CProfileGroup>>> {
public:
  // The profile of `variation` from a profile file: 0 read, 2 no file or no
  // profile of that variation, negative (with `error`) for a damaged file.
  static io::ReadError ReadProfile(const AString& path, const AString& variation, CProfileData& out, AString& error);
  // Adds (or replaces) the profile of `variation` in the file; false with
  // `error` when the file cannot be written or a present one is damaged.
  static bool WriteProfile(const AString& path, const AString& variation, const CProfileData& data, AString& error);

  void ToBlock(io::CBlock& profile) const;
  // Strict read of one "Profile" block (see the header).
  static io::ReadError FromBlock(const io::CBlock& profile, CProfileData& out, AString& variation, AString& error);
  // The profile file of a setup's results folder.
  static AString GetProfileFileName(const AString& setupResultsDir);
};
