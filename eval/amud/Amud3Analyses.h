// The analyses behind "AMUD3", one file per group; the dispatch table is in Amud3.cpp.
#pragma once

#include "eval/amud/AmudShared.h"

namespace qor {

bool StrongestComponents(const SAmudCall& call); // 1
bool AgreedRegions(const SAmudCall& call); // 2
bool CorrelationDecisions(const SAmudCall& call); // 3
bool StableRunPath(const SAmudCall& call); // 4
bool StableRunPathWithSummary(const SAmudCall& call); // 5
bool ClassifiedTrack(const SAmudCall& call); // 6
bool ShortTimeMagnitudeSpectra(const SAmudCall& call); // 3300
bool LifteredPeakAnalysis(const SAmudCall& call); // 3301
bool RegionStatistics(const SAmudCall& call); // 3302

} // namespace qor
