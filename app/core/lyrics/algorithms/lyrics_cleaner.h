#pragma once

#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/models/lyrics_document.h"
#include "core/lyrics/models/track_query.h"

namespace sorvane {

// Takes out of a provider's document what is not sung (credits, placeholders, a leading line that
// repeats title and artist, "[Chorus]" tags) and evens out its typography. Never changes its input.
class LyricsCleaner {
public:
    static ParsedLyrics clean(const ParsedLyrics& lyrics, const TrackQuery& query);
    static QString normalizeTypography(const QString& text);

    static const EcmaRegex& creditLinePattern();
    static const EcmaRegex& placeholderLinePattern();
    static const EcmaRegex& inlineTagPattern();
};

// A marker line of three dots in every gap of 3 s or more (the opening one from 0 included); the
// same document when it is not synced or has no lines.
ParsedLyrics withInterludes(const ParsedLyrics& lyrics);

}  // namespace sorvane
