#pragma once
// The printed reports of the module as a list of blocks below the engine's
// header, title and footer: the body starts a quarter inch lower than the
// engine's, blocks follow each other a sixteenth of an inch apart, half an
// inch in from the body's left edge, and a block that does not fit in what
// is left of a page starts the next page whole (a block taller than a body
// runs past its bottom; blocks are never split).
#include "VelReport/CReportPrinted.h"

#include <memory>
#include <vector>

class CRptPrintedBlockList : public CReportPrinted {
public:
    struct Entry {
        std::unique_ptr<CBlock> block;
        int page = 0;                  // 1-based; 0 until paginated
        platform::gdi::CRect rectangle; // device units; empty until paginated
    };

    void CreateGDIObjects(platform::gdi::CDC* dc) override;
    void DeleteGDIObjects() override;
    // The base's reset, then the blocks go.
    void Reset() override;
    void CalcPageSizes(platform::gdi::CDC* dc) override;
    void Paginate(platform::gdi::CDC* dc) override;
    void PrintPageContents(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;

    // Appends `block` (owned from now on) unpaginated; the number of entries.
    virtual int AddBlock(std::unique_ptr<CBlock> block);

    const std::vector<Entry>& Entries() const { return entries_; }
    int GetPageCount() const { return m_numPages; }

private:
    std::vector<Entry> entries_;
};
