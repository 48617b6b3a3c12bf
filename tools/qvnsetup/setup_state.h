#pragma once
// What the setup program edits: the configuration and the line addresses of
// the data files, read from and written to the working directory.
#include <string>
#include <vector>

#include "database/config.h"
#include "database/line_addresses.h"
#include "database/listen_setting.h"

namespace qv::setup {

struct SetupState {
  ConfigValues config;
  LineAddressMap addresses;
  ListenSetting listen, listen_read;  // the session port: as edited, as read
  bool existed = false;               // QUORVANE.CFG was there
};

// What is wrong with a session port's setting, or "".
std::string ListenProblem(const ListenSetting& listen);

// Reads QUORVANE.CFG (defaults when it is missing), QUORVANE.LIN and
// QUORVANE.LSN. False
// with *error when the configuration is there but cannot be used.
bool LoadSetup(SetupState* state, std::string* error);
// Writes QUORVANE.CFG and QUORVANE.LIN atomically, and QUORVANE.LSN when
// the session port changed. False with *error.
bool SaveSetup(const SetupState& state, std::string* error);

// The entry (1..30) holding name, or 0.
int FindEntry(const SetupState& state, const std::string& name);
// Puts name in entry n (1..30), moving its line address along; "" empties it.
// Returns "" or why not.
std::string SetEntry(SetupState* state, int n, const std::string& name);
// name in the first unused entry unless it is listed already; its number in *n.
std::string AddEntry(SetupState* state, const std::string& name, int* n);
std::string SetAddress(SetupState* state, int n, const std::string& address);
std::string AddressOf(const SetupState& state, int n);

// Why a line address cannot be used, or "".
std::string AddressProblem(const std::string& address);

// Starts program (a name) from the setup program's own directory in place of
// this one; returns only on failure, with *error set.
void StartProgram(const char* self, const std::string& program,
                  const std::vector<std::string>& args, std::string* error);

}  // namespace qv::setup
