// Command and script-call result codes.
//
// Every script call ends with one of these (through ComReturn); a command that
// fails sets one with its text (QuorraCommand::SetErrorInfo).
#pragma once

using QuorraCommandError = int;

inline constexpr QuorraCommandError kCmdSuccess = 0;
inline constexpr QuorraCommandError kCmdFailure = 515;            // generic failure
inline constexpr QuorraCommandError kCmdReportNotCreated = 516;
inline constexpr QuorraCommandError kCmdFileOpenFailed = 518;     // file cannot be opened or written
inline constexpr QuorraCommandError kCmdPasteFailed = 531;
inline constexpr QuorraCommandError kCmdModuleNotFound = 536;     // module or editor not found
inline constexpr QuorraCommandError kCmdSolutionMgrMissing = 538;
inline constexpr QuorraCommandError kCmdSimulationFailed = 539;
inline constexpr QuorraCommandError kCmdSetupBeingSimulated = 540;
inline constexpr QuorraCommandError kCmdProjectNotSaved = 544;
inline constexpr QuorraCommandError kCmdSimulationNotStarted = 547;
