/*
 * Gathers table text in a pending string and passes it on whenever 4 MiB have built up, which
 * bounds memory however long the recording runs. begin() must precede any rows, because it creates
 * the table that formats them. commit() comes last, since it also writes the remainder.
 */
#include "core/files/csv_file.h"

#include <algorithm>

namespace norvi {
namespace {

constexpr size_t kFlushBytes = 4 << 20;
// Rows appended between two checks of the pending size: about 2 MiB with eight columns.
constexpr uint32_t kRowsPerPiece = 16384;

}  // namespace

CsvFile::CsvFile(const std::string& path) : file_(path) { pending_.reserve(2 * kFlushBytes); }

CsvFile::~CsvFile() = default;

void CsvFile::begin(bool framed) {
    table_ = std::make_unique<CsvTable>(framed);
    const size_t before = pending_.size();
    table_->appendHeader(pending_);
    bytes_ += pending_.size() - before;
}

void CsvFile::appendRows(const SampleSpan& span) {
    SampleSpan piece = span;
    // The step uses the piece.count set in the body: 40000 rows go out as 16384, 16384 and 7232.
    for (uint32_t done = 0; done < span.count; done += piece.count) {
        piece.count = std::min(kRowsPerPiece, span.count - done);
        for (int c = 0; c < kMaxChannels; ++c) piece.first[c] = span.first[c] + done;
        const size_t before = pending_.size();
        table_->appendRows(pending_, piece);
        bytes_ += pending_.size() - before;
        if (pending_.size() >= kFlushBytes) flush();
    }
}

void CsvFile::appendFrame(uint64_t frame, const SampleSpan& span) {
    table_->startFrame(frame);
    appendRows(span);
}

void CsvFile::flush() {
    file_.write(pending_.data(), pending_.size());
    pending_.clear();
}

bool CsvFile::commit() {
    flush();
    return file_.commit();
}

}  // namespace norvi
