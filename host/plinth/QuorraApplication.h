// The host application object as the library sees it.
#pragma once

class QuorraMessageManager;

// The application's interface. Its first operation gives the message manager
// through which every part of the library posts and formats host messages.
class IQuorraApplication {
public:
  virtual ~IQuorraApplication() = default;
  virtual QuorraMessageManager* GetMessageManager() = 0;
};
