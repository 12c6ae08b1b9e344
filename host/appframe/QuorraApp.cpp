/*
 * Constructs the application with its message manager, so GetMessageManager never returns null.
 */
#include "host/appframe/QuorraApp.h"

QuorraApp::QuorraApp(AString name) : m_Name(std::move(name)), m_MessageManager(std::make_unique<QuorraMessageManager>()) {}

QuorraApp::~QuorraApp() = default;
