// The profile of a solve: what each task of an analysis did, with its times
// and memory. Engines report profile updates while they work; the desktop
// collects them into the solution's profile.
//
//   CProfileUpdateTask start(L"", L"Freq_2", L"Solving");          // kind 1 by default here: see SetKind
//   CProfileUpdateTask done(L"", L"Freq_2", 1.5, 1.2, 20480, L"", false);
//   done.SetKind(CProfileUpdate::k_TaskCompleted);
//   AString name = done.GetTask().GetName();                       // "Freq_2"
//
// Kinds: 1 a task starts, 2 a task completes, anything else a progress item.
#pragma once

#include <string>

#include "host/plinth/AString.h"

class CProfileTask {
public:
  CProfileTask() = default;
  CProfileTask(const AString& name, const AString& info) : m_Name(name), m_Info(info) {}
  CProfileTask(const AString& name, double realTime, double cpuTime, long memory, const AString& info)
      : m_Name(name), m_Info(info), m_HasTimes(true), m_RealTime(realTime), m_CpuTime(cpuTime), m_Memory(memory) {}

  const AString& GetName() const { return m_Name; }
  const AString& GetInfo() const { return m_Info; }
  // Whether the task carries its times and memory.
  bool HasTimes() const { return m_HasTimes; }
  double GetRealTime() const { return m_RealTime; }  // [s]
  double GetCpuTime() const { return m_CpuTime; }    // [s]
  long GetMemory() const { return m_Memory; }        // [kB]

  bool operator==(const CProfileTask&) const = default;

private:
  AString m_Name, m_Info;
  bool m_HasTimes = false;
  double m_RealTime = 0, m_CpuTime = 0;
  long m_Memory = 0;
};

class CProfileUpdate {
public:
  enum Kind : int { k_Progress = 0, k_TaskStarted = 1, k_TaskCompleted = 2 };

  CProfileUpdate() = default;
  CProfileUpdate(const AString& id, const CProfileTask& task, int kind) : m_Id(id), m_Task(task), m_Kind(kind) {}
  virtual ~CProfileUpdate() = default;
  CProfileUpdate(const CProfileUpdate&) = default;
  CProfileUpdate& operator=(const CProfileUpdate&) = default;

  const AString& GetId() const { return m_Id; }
  const CProfileTask& GetTask() const { return m_Task; }
  int GetKind() const { return m_Kind; }
  void SetKind(int kind) { m_Kind = kind; }

  bool operator==(const CProfileUpdate& o) const { return m_Id == o.m_Id && m_Task == o.m_Task && m_Kind == o.m_Kind; }

  // The record form engines send: "id\nname\ninfo\nreal\ncpu\nmemory" (the
  // three numbers empty for a task without times); the kind travels apart.
  std::string Pack() const;
  // False (the update unchanged) for a text that is not of that form.
  bool Unpack(int kind, const std::string& text);

private:
  AString m_Id;
  CProfileTask m_Task;
  int m_Kind = k_Progress;
};

// An update built from a task's parts.
class CProfileUpdateTask : public CProfileUpdate {
public:
  CProfileUpdateTask(const AString& id, const AString& name, const AString& info)
      : CProfileUpdate(id, CProfileTask(name, info), k_Progress) {}
  CProfileUpdateTask(const AString& id, const AString& name, double realTime, double cpuTime, long memory,
                     const AString& info, bool)
      : CProfileUpdate(id, CProfileTask(name, realTime, cpuTime, memory, info), k_Progress) {}
};
