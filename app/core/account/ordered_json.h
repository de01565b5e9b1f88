#pragma once

#include "core/platform/ordered_json.h"

namespace sorvane::account {

using sorvane::jsonReal;
using sorvane::jsonText;
using sorvane::OrderedMembers;
using sorvane::orderedJson;
using sorvane::orderedJsonWritten;
using sorvane::WrittenMembers;

}  // namespace sorvane::account
