#pragma once
// Keeps files read ahead from taking the descriptors the walk would have had.
//
// A walk that counts one file at a time holds at most its current listing and one file open. Files
// read ahead on worker threads hold more. Where the process has few descriptors to spare, a
// worker's open could then take the place the walk needs for its next listing, or a worker could
// open a file that the walk alone would have found no descriptor for. So while files of a closed
// listing are still open, a stand-in descriptor keeps that listing's place, and every swap between
// a listing and its stand-in happens while no worker is opening a file: a worker that can open a
// file proves that the walk alone could have opened it too. Only when the job starts with few
// descriptors to spare; otherwise no open can fail for want of one more, and nothing here costs
// anything.
//
// A source whose listings and files take descriptors keeps one reserve for all of them and hands it
// to the walk (EntrySource::Descriptors); the walk's workers keep the places (WorkerFallback.h).

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "platform/DirectoryListing.h"

namespace mirrel {

class DescriptorReserve {
public:
    // A job starts: decides whether descriptors could run short during it.
    void Start();
    // The job is over: the stand-in is let go.
    void Finish();

    // Opens a listing with `open` in place of the stand-in. `holdsPlace`: the listing, once open,
    // takes a descriptor (a directory's, not the one entry a bare path names).
    template <typename Open>
    bool OpenListing(Open&& open, bool holdsPlace) {
        if (!m_short) return open();
        std::unique_lock swap(m_opens);
        m_standIn.Close();
        const bool opened = open();
        m_listingHeld = opened && holdsPlace;
        return opened;
    }

    // Closes a listing with `close`; with `keepPlace` the stand-in takes its place.
    template <typename Close>
    void CloseListing(Close&& close, bool keepPlace) {
        if (!m_short) return close();
        std::unique_lock swap(m_opens);
        close();
        m_listingHeld = false;
        if (keepPlace) TakePlace();
    }

    // Whether the walk holds a listing open that takes a descriptor: one opened and not closed
    // through CloseListing yet. Only where descriptors can run short, when nothing is listed
    // ahead (the walk's thread alone lists); false otherwise.
    bool ListingHeld() const { return m_listingHeld; }

    // Takes or gives up a listing's place without a listing.
    void KeepPlace(bool keep);

    // Opens a file on any thread with `open`, never during a swap.
    template <typename Open>
    bool OpenFile(Open&& open) {
        if (!m_short) return open();
        std::shared_lock opening(m_opens);
        return open();
    }

    // Whether this job started with few descriptors to spare.
    bool CanRunShort() const { return m_short; }

    // The stand-in could not be opened: readers ahead must give way to the walk from now on.
    bool RanOut() const { return m_ranOut.load(std::memory_order_relaxed); }

private:
    void TakePlace();  // with m_opens held, or when nobody else opens

    bool m_short = false;
    bool m_listingHeld = false;
    std::atomic<bool> m_ranOut{false};
    std::shared_mutex m_opens;  // shared: a file being opened; exclusive: a swap
    platform::DirectoryListing m_standIn;
};

}  // namespace mirrel
