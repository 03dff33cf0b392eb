#pragma once
// The caption drawn on the picture during the first 40 seconds, which also hosts the
// product-information link: a configured override, kept scrambled in the program's
// data, or else the web address the link library puts into the record.

#include <cstddef>
#include <cstdint>

namespace norvi {

inline constexpr size_t kCaptionOverrideSize = 100;

/// The scrambled override; all zero: no override is configured.
extern uint8_t captionOverride[kCaptionOverrideSize];

/// Amount by which the byte at position i was raised when it was scrambled (1..13).
int captionKey(size_t position);
/// De-scrambles n bytes in place: every non-zero byte is lowered by its position's key,
/// zero bytes stay zero.
void DescrambleCaption(uint8_t* bytes, size_t n);
/// Start-up: captionText = the de-scrambled override when it is set, else the record's
/// web address; at most 255 characters.
void TakeCaptionText();

}  // namespace norvi
