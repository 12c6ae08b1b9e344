// The host application object as the library sees it.
//
// The host hands its application object (a QuorraApplication) to the library at
// initialisation. The object derives virtually from IQuorraApplication, so the
// library reaches that part by the ordinary derived-to-base conversion, which
// follows the object's virtual-base offset (and keeps null as null).
#pragma once

class QuorraMessageManager;

// The application's interface. Its first operation gives the message manager
// through which every part of the library posts and formats host messages.
class IQuorraApplication {
public:
  virtual ~IQuorraApplication() = default;
  virtual QuorraMessageManager* GetMessageManager() = 0;
};

// The host application object: what InitializeKessel receives.
class QuorraApplication : public virtual IQuorraApplication {
public:
  ~QuorraApplication() override = default;
};
