// The data-link transport: a linking design sends itself (or one instance)
// to a partner desktop that serves the link's source, and hears back what
// the partner offers. The two sides talk over a Unix socket pair:
//
//   - the partner desktop is in this process (a design of another project):
//     DataLinkApp::InProcess, whose endpoint the pipe drives while it waits;
//   - the partner is another application: DataLinkApp::StartPartnerProcess
//     starts its program with "--link-partner 3" (the socket is descriptor 3),
//     and the program serves the socket with DataLinkPartnerEndpoint::Serve
//     until the socket closes.
//
//   auto app = DataLinkApp::InProcess(L"desktop-B", &partnerDesktop, false);
//   DataLinkComPipe pipe(nullptr, &link, L"Source", app.get(), true);
//   if (!pipe.IsPartnerSetUp() && pipe.SendDesign(packedModel, L"Source"))
//     if (const DataLinkPartnerInfo* info = pipe.GetPartnerInfo()) ...
//
// Wire form: frames of (kind u32, length u32, fields), each field a u32
// length and its bytes (UTF-8), little-endian. A frame over 256 MiB, a field
// that runs past its frame or an unknown kind ends the connection on the side
// that reads it; the pipe then answers false with GetLastError set. Nothing
// in the texts is run or opened: the partner only unpacks them.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/linkbridge/DataLinkPartnerInfo.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class DataLink;
class DataLinkConfiguration;
class ILinkedDesign;

// The partner side: a desktop that can hold designs sent to it.
class IDataLinkPartnerDesktop {
public:
  virtual ~IDataLinkPartnerDesktop() = default;
  // Whether the desktop already holds the partner design of that name.
  virtual bool HasPartnerDesign(const AString& name) const = 0;
  // Takes a design sent by a linking design under `name`: `whole` the model
  // block of a whole design, else the design block of one instance. False
  // (with `error`) refuses it. `packedInfo` may be set to the packed
  // DataLinkPartnerInfo of what the desktop now offers.
  virtual bool TakePartnerDesign(const AString& name, const io::CBlock& block, bool whole, AString& packedInfo,
                                 AString& error) = 0;
};

// Serves one connection for a partner desktop (owns the descriptor).
class DataLinkPartnerEndpoint {
public:
  DataLinkPartnerEndpoint(int fd, IDataLinkPartnerDesktop* desktop);
  ~DataLinkPartnerEndpoint();
  DataLinkPartnerEndpoint(const DataLinkPartnerEndpoint&) = delete;
  DataLinkPartnerEndpoint& operator=(const DataLinkPartnerEndpoint&) = delete;

  // Handles what has arrived and writes what it can, without waiting. False
  // once the connection has ended or carried a damaged frame.
  bool Pump();
  // Serves until the other side closes: 0 for a clean close, 1 for a damaged
  // frame or a failed socket.
  int Serve();
  // The last design text received under a name, re-packed from the block the
  // endpoint read (null when none arrived).
  const AString* GetReceived(const AString& name) const;

private:
  bool Handle(unsigned kind, std::vector<std::string>& fields);
  int m_Fd;
  IDataLinkPartnerDesktop* m_Desktop;
  std::string m_In, m_Out;
  bool m_Closed = false;
  bool m_Damaged = false;
  std::map<AString, AString> m_Received;
};

// The partner application of a link, and the connection to it.
class DataLinkApp {
public:
  ~DataLinkApp();
  DataLinkApp(const DataLinkApp&) = delete;
  DataLinkApp& operator=(const DataLinkApp&) = delete;

  // A partner desktop in this process (not owned; it must outlive the app).
  static std::unique_ptr<DataLinkApp> InProcess(const AString& identity, IDataLinkPartnerDesktop* desktop,
                                                bool takesInstances);
  // Starts `program` with `args` and "--link-partner 3". Null (with `error`)
  // when the socket or the process cannot be made.
  static std::unique_ptr<DataLinkApp> StartPartnerProcess(const AString& identity, const std::string& program,
                                                          const std::vector<std::string>& args, bool takesInstances,
                                                          AString& error);

  // The application's identity (a desktop compares its own with it).
  const AString& GetIdentity() const { return m_Identity; }
  // Whether the application takes one design instance in place of a whole
  // design.
  bool TakesDesignInstances() const { return m_TakesInstances; }
  int GetConnection() const { return m_Fd; }
  DataLinkPartnerEndpoint* GetInProcessEndpoint() const { return m_Endpoint.get(); }
  pid_t GetPartnerProcess() const { return m_Child; }
  // Closes the connection and waits for a partner process to end (killed
  // after five seconds); answers its wait status, or -1 without a process.
  int Close();

private:
  DataLinkApp(const AString& identity, bool takesInstances) : m_Identity(identity), m_TakesInstances(takesInstances) {}
  AString m_Identity;
  bool m_TakesInstances;
  int m_Fd = -1;
  pid_t m_Child = -1;
  std::unique_ptr<DataLinkPartnerEndpoint> m_Endpoint;
};

// The pipe of one link to its partner.
class IDataLinkPipe {
public:
  virtual ~IDataLinkPipe() = default;
  // Whether the partner already holds the link's partner design.
  virtual bool IsPartnerSetUp() = 0;
  // Sends a whole design (packed model block) / one instance (packed design
  // block) under the partner name; true when the partner took it.
  virtual bool SendDesign(const AString& packed, const AString& partner) = 0;
  virtual bool SendDesignInstance(const AString& packed, const AString& partner) = 0;
  // What the partner offers after taking a design (owned by the pipe); null
  // when it said nothing.
  virtual const DataLinkPartnerInfo* GetPartnerInfo() = 0;
  // Why the last call failed.
  virtual const AString& GetLastError() const = 0;
};

class DataLinkComPipe : public IDataLinkPipe {
public:
  // The pipe of a link or of a stored configuration to its partner design
  // `partner` in `app`. `owner` (the linking design) and `ownerWaits` are
  // kept for the partner's calls back; none of them is owned.
  DataLinkComPipe(const ILinkedDesign* owner, const DataLink* link, const AString& partner, const DataLinkApp* app,
                  bool ownerWaits);
  DataLinkComPipe(const ILinkedDesign* owner, const DataLinkConfiguration* config, const AString& partner,
                  const DataLinkApp* app, bool ownerWaits);

  bool IsPartnerSetUp() override;
  bool SendDesign(const AString& packed, const AString& partner) override;
  bool SendDesignInstance(const AString& packed, const AString& partner) override;
  const DataLinkPartnerInfo* GetPartnerInfo() override { return m_HasInfo ? &m_Info : nullptr; }
  const AString& GetLastError() const override { return m_Error; }

  // The design text the partner last received under `partner` (as the
  // partner re-packs it); false when it holds none.
  bool FetchPartnerDesign(const AString& partner, AString& packed);

  const ILinkedDesign* GetOwner() const { return m_Owner; }
  const AString& GetPartnerName() const { return m_Partner; }
  bool GetOwnerWaits() const { return m_OwnerWaits; }

  // Seconds a partner process may keep the pipe waiting for an answer.
  static constexpr int k_AnswerTimeoutSeconds = 30;

private:
  bool Send(unsigned kind, const AString& packed, const AString& partner);
  bool Transact(unsigned kind, const std::vector<std::string>& fields, std::vector<std::string>& reply);
  const ILinkedDesign* m_Owner;
  AString m_Partner;
  const DataLinkApp* m_App;
  bool m_OwnerWaits;
  DataLinkPartnerInfo m_Info;
  bool m_HasInfo = false;
  AString m_Error;
};
