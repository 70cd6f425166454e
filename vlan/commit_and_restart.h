// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// How both setters end a request: committed and restarted, or refused with a message.
#pragma once

// Records the VLAN operation-mode word (opMode with bit value 4 set), commits the store, restarts
// the router's services from a child process one second later, and answers "30", "reserv".
// opMode is the value the setter read at its start. 0 after the reply; -1 after ERR_MSG when the
// word cannot be written, with nothing committed, started or answered.
int commitAndRestart(void *conn, void *replyTo, int opMode);

// Hands message, one of the setters' fixed texts, to the host and returns -1 for the setter to
// return. Nothing written before is undone or committed.
int reportSetterFailure(const char *message);
