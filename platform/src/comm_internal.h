// What the comm driver offers the rest of platform/ (the memory-port seams and the
// shutdown). Not for use outside platform/.
#pragma once

#include <string>

#include "platform/comm.h"

namespace platform::detail {

// Closes every open port.
void CloseAllCommPorts();
// Closes the open ports whose device name starts with prefix ("memory:").
void CloseCommPortsOnDevicePrefix(const std::string& prefix);
// The block last applied with SetCommState to the open port on device, or nullptr.
const Dcb* AppliedCommState(const std::string& device);
// Hands the memory lines' later answers whose time on the test clock has come to
// their ports (the test clock calls it as it moves).
void DeliverDueMemoryBytes();

}  // namespace platform::detail
