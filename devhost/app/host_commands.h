// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The two commands of vlancfg-host, serve and call. Each returns the process's exit status.
#pragma once

#include "devhost/app/host_setup.h"

namespace devhost
{

// Serves the module over HTTP until SIGINT or SIGTERM.
int serve(const HostOptions &options);

// One request without a server: the reply on stdout, a failure's message on stderr.
int call(const HostOptions &options);

} // namespace devhost
