#pragma once
// A CSV table (csv_table.h) streamed into a file of any length: rows go out in pieces of
// a few MiB into a replacement file, which takes the place of the old file only when it
// is committed, so that an interrupted or failed recording leaves no partial file.

#include <cstdint>
#include <memory>
#include <string>

#include "core/files/csv_table.h"
#include "core/settings/replacement_file.h"

namespace norvi {

class CsvFile {
public:
    /// Creates the replacement file beside path; ok() tells whether that worked.
    explicit CsvFile(const std::string& path);
    ~CsvFile();

    /// False once the file could not be created or written.
    bool ok() const { return file_.ok(); }
    /// The errno of the first failure, 0 while none.
    int error() const { return file_.error(); }
    /// Makes the table of the channels shown now (CsvTable) and writes its header.
    void begin(bool framed);
    /// The table begin() made (call begin() first).
    const CsvTable& table() const { return *table_; }
    /// The rows of span, their time going on from the rows before.
    void appendRows(const SampleSpan& span);
    /// Frame number frame: the rows of span, their time from 0.
    void appendFrame(uint64_t frame, const SampleSpan& span);
    /// Bytes of the table so far.
    uint64_t bytes() const { return bytes_; }
    /// Writes what is pending and replaces the file; true when it holds the whole table.
    bool commit();

private:
    void flush();

    ReplacementFile file_;
    std::unique_ptr<CsvTable> table_;
    std::string pending_;
    uint64_t bytes_ = 0;
};

}  // namespace norvi
