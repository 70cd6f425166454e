// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Getter replies built as cJSON objects and sent in cJSON's formatted form.
#pragma once

#include <cjson/cJSON.h>

// Adds item to object under key, taking ownership of item either way. False when item is null
// (its creation failed) or the key could not be copied.
bool addJsonMember(cJSON *object, const char *key, cJSON *item);

// Prints object, hands the text to the host and releases both. When the object could not be
// built (complete false or object null) or printed, nothing is sent and the result is -1; else 0.
int sendJsonReply(void *conn, void *replyTo, cJSON *object, bool complete);
