// A stand-in for the player's core object that a test player hands to SetCore: it
// answers the play state the test sets and has a real connection-point container with
// the one IWMPEvents connection point, which holds a reference to each advised sink
// until it is unadvised or the core disconnects everything. The test scripts the
// container's answers and reads what was asked and held.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <wmp.h>

#include "WMPObjectSkeletons.h"

#include <vector>

class FakeCore : public WMPCoreSkeleton, public IConnectionPointContainer {
public:
    // A new core with one reference, the caller's.
    static FakeCore* New();

    // --- scripted answers
    WMPPlayState mPlayState = wmppsStopped;
    HRESULT      mPlayStateResult = S_OK;   // a failure leaves the state unset
    bool         mOffersContainer = true;   // QueryInterface for IConnectionPointContainer
    HRESULT      mFindResult = S_OK;        // FindConnectionPoint for IWMPEvents
    HRESULT      mAdviseResult = S_OK;
    DWORD        mNextCookie = 1;           // given by the next advise, then counted up (0 stays 0)
    bool         mSinkMustBeEvents = false; // Advise insists on a sink answering IWMPEvents
    // Run at the start of every Release of the core (its connection point's too), so a
    // test can see what else was still alive when a reference was let go.
    void (*mOnRelease)(void* inContext) = nullptr;
    void* mOnReleaseContext = nullptr;

    // --- observed
    LONG RefCount() const { return mRefCount; }
    int  PlayStateQueries() const { return mPlayStateQueries; }
    int  Advises() const { return mAdvises; }
    int  Unadvises() const { return mUnadvises; }
    size_t SinksHeld() const { return mSinks.size(); }
    IUnknown* Sink(size_t inIndex) const { return mSinks[inIndex].sink; }
    // The player closing its core: every held sink is released.
    void DisconnectAll();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IWMPCore: only the play state is answered
    HRESULT STDMETHODCALLTYPE get_playState(WMPPlayState* outState) override;

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** outEnum) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID inIID, IConnectionPoint** outPoint) override;

private:
    // The IWMPEvents connection point; its references are the core's.
    class EventsPoint : public IConnectionPoint {
    public:
        explicit EventsPoint(FakeCore* inCore) : mCore(inCore) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObject) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* outIID) override;
        HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** outCPC) override;
        HRESULT STDMETHODCALLTYPE Advise(IUnknown* inSink, DWORD* outCookie) override;
        HRESULT STDMETHODCALLTYPE Unadvise(DWORD inCookie) override;
        HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** outEnum) override;

    private:
        FakeCore* mCore;
    };

    struct Connection {
        DWORD     cookie;
        IUnknown* sink;
    };

    FakeCore() : mPoint(this) {}
    virtual ~FakeCore() = default;

    LONG                    mRefCount = 1;
    int                     mPlayStateQueries = 0;
    int                     mAdvises = 0;
    int                     mUnadvises = 0;
    std::vector<Connection> mSinks;
    EventsPoint             mPoint;
};
