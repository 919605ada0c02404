#pragma once
// The user's country for the search in the entries, kept in the settings file:
//   [Recherche]
//   Pays=33      the country code that follows "+" or "00"
//   Prefixe=0    the trunk prefix of the national form (empty: none)
// France when the keys are missing. Only the digits of a value count ("+33" is 33).

#include "directory/number_digits.h"
#include "platform/ini_profile.h"

namespace kalepo {

inline constexpr char kSearchSection[] = "Recherche";

DiallingPlan ReadDiallingPlan(const IniProfile& settings);

} // namespace kalepo
