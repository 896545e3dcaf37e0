// The OPC Data Access 2.0 interfaces and structures, declared from the published standard's
// method lists: identifiers, argument order and members as the standard gives them. The
// system's own identifiers (the server's class, its type library and its two interfaces
// without members) are at the end.
#pragma once

#include "platform/com/ClassFactory.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/Enumerators.h"
#include "platform/com/FileTime.h"
#include "platform/com/Variant.h"

#include <cstdint>

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using OPCHANDLE = std::uint32_t;
using LCID = std::uint32_t;

// These are the Windows default locale identifiers, 0x800 for the system and 0x400 for the user. A
// dwLCID argument (AddGroup, SetLocaleID) may carry one of them instead of a concrete locale.
constexpr LCID LOCALE_SYSTEM_DEFAULT = 2048;
constexpr LCID LOCALE_USER_DEFAULT = 1024;

// Results of the standard.
constexpr HRESULT OPC_E_INVALIDHANDLE = HResult(0xC0040001);
// All the E_ results have the HRESULT severity bit set, so FAILED holds for them. Facility 4
// (FACILITY_ITF) makes them interface-specific: the same number can mean something else on another
// interface.
constexpr HRESULT OPC_E_BADTYPE = HResult(0xC0040004);
constexpr HRESULT OPC_E_PUBLIC = HResult(0xC0040005);
constexpr HRESULT OPC_E_BADRIGHTS = HResult(0xC0040006);
constexpr HRESULT OPC_E_UNKNOWNITEMID = HResult(0xC0040007);
constexpr HRESULT OPC_E_INVALIDITEMID = HResult(0xC0040008);
constexpr HRESULT OPC_E_INVALIDFILTER = HResult(0xC0040009);
constexpr HRESULT OPC_E_UNKNOWNPATH = HResult(0xC004000A);
constexpr HRESULT OPC_E_RANGE = HResult(0xC004000B);
constexpr HRESULT OPC_E_DUPLICATENAME = HResult(0xC004000C);
// The S_ results keep the severity bit clear, so SUCCEEDED holds. For example, AddGroup answering
// OPC_S_UNSUPPORTEDRATE still made the group, at the rate written to pRevisedUpdateRate.
constexpr HRESULT OPC_S_UNSUPPORTEDRATE = HResult(0x0004000D);
constexpr HRESULT OPC_S_CLAMP = HResult(0x0004000E);
constexpr HRESULT OPC_S_INUSE = HResult(0x0004000F);
constexpr HRESULT OPC_E_INVALIDCONFIGFILE = HResult(0xC0040010);
constexpr HRESULT OPC_E_NOTFOUND = HResult(0xC0040011);
// This result lies in its own range. IOPCItemProperties returns it per entry for a property ID it
// does not know.
constexpr HRESULT OPC_E_INVALID_PID = HResult(0xC0040203);

// Each enum has a DWORD base so it keeps the 32-bit width of the standard's fields. A read from
// the cache answers the group's last values; a read from the device asks the device.
enum OPCDATASOURCE : DWORD { OPC_DS_CACHE = 1, OPC_DS_DEVICE = 2 };
// BRANCH lists the branches under the browse position, LEAF the items there, and FLAT every item
// below it.
enum OPCBROWSETYPE : DWORD { OPC_BRANCH = 1, OPC_LEAF = 2, OPC_FLAT = 3 };
enum OPCNAMESPACETYPE : DWORD { OPC_NS_HIERARCHIAL = 1, OPC_NS_FLAT = 2 };
// UP ignores szString, DOWN takes a branch name under the position, and TO takes a full position.
enum OPCBROWSEDIRECTION : DWORD { OPC_BROWSE_UP = 1, OPC_BROWSE_DOWN = 2, OPC_BROWSE_TO = 3 };
// For OPC_ANALOG, vEUInfo holds a two-element array of doubles, the low and high range; for
// OPC_ENUMERATED it holds an array of strings.
enum OPCEUTYPE : DWORD { OPC_NOENUM = 0, OPC_ANALOG = 1, OPC_ENUMERATED = 2 };
enum OPCSERVERSTATE : DWORD {
    OPC_STATUS_RUNNING = 1, OPC_STATUS_FAILED = 2, OPC_STATUS_NOCONFIG = 3, OPC_STATUS_SUSPENDED = 4,
    OPC_STATUS_TEST = 5,
};
// CreateGroupEnumerator compares dwScope as a whole value, not as flags. For example, 4|5 gives 5,
// which is OPC_ENUM_PUBLIC, not OPC_ENUM_ALL (6).
enum OPCENUMSCOPE : DWORD {
    OPC_ENUM_PRIVATE_CONNECTIONS = 1, OPC_ENUM_PUBLIC_CONNECTIONS = 2, OPC_ENUM_ALL_CONNECTIONS = 3,
    OPC_ENUM_PRIVATE = 4, OPC_ENUM_PUBLIC = 5, OPC_ENUM_ALL = 6,
};

// Access rights are bits, so an item that is both readable and writeable has 1|2 = 3.
constexpr DWORD OPC_READABLE = 1;
constexpr DWORD OPC_WRITEABLE = 2;

// The top two bits of the quality word carry the major quality: 0xC0 sets both, which means good,
// and 0x00 sets neither, which means bad. 0x1C leaves them clear, so it is bad, and its substatus
// bits name out of service.
constexpr WORD OPC_QUALITY_BAD = 0x00;
constexpr WORD OPC_QUALITY_OUT_OF_SERVICE = 0x1C;
constexpr WORD OPC_QUALITY_GOOD = 0xC0;

// GetStatus returns this struct in task memory that the caller frees, along with szVendorInfo.
struct OPCSERVERSTATUS {
    FILETIME ftStartTime;
    FILETIME ftCurrentTime;
    FILETIME ftLastUpdateTime;
    OPCSERVERSTATE dwServerState;
    DWORD dwGroupCount;
    DWORD dwBandWidth;
    WORD wMajorVersion;
    WORD wMinorVersion;
    WORD wBuildNumber;
    WORD wReserved;
    LPWSTR szVendorInfo;
};

// hClient is echoed in OPCITEMSTATE and in the callbacks so the client can match values to its
// items. A vtRequestedDataType of VT_EMPTY asks for the canonical type.
struct OPCITEMDEF {
    LPWSTR szAccessPath;
    LPWSTR szItemID;
    BOOL bActive;
    OPCHANDLE hClient;
    DWORD dwBlobSize;
    std::uint8_t* pBlob;
    VARTYPE vtRequestedDataType;
    WORD wReserved;
};

// hServer is the handle that later calls pass in phServer. A non-null pBlob is task memory for the
// receiver to free.
struct OPCITEMRESULT {
    OPCHANDLE hServer;
    VARTYPE vtCanonicalDataType;
    WORD wReserved;
    DWORD dwAccessRights;
    DWORD dwBlobSize;
    std::uint8_t* pBlob;
};

// vDataValue may own a string, so the receiver clears each VARIANT before freeing the array.
struct OPCITEMSTATE {
    OPCHANDLE hClient;
    FILETIME ftTimeStamp;
    WORD wQuality;
    WORD wReserved;
    VARIANT vDataValue;
};

// IEnumOPCItemAttributes::Next hands these out. The strings and vEUInfo belong to the receiver,
// who frees them.
struct OPCITEMATTRIBUTES {
    LPWSTR szAccessPath;
    LPWSTR szItemID;
    BOOL bActive;
    OPCHANDLE hClient;
    OPCHANDLE hServer;
    DWORD dwAccessRights;
    DWORD dwBlobSize;
    std::uint8_t* pBlob;
    VARTYPE vtRequestedDataType;
    VARTYPE vtCanonicalDataType;
    OPCEUTYPE dwEUType;
    VARIANT vEUInfo;
};

// Every DA interface below shares Data2 through Data4 and differs only in Data1. The macro is
// undefined after its last use, so its name stays inside this header.
#define ZENT_OPC_IID(D1) {D1, 0x011E, 0x11D0, {0x96, 0x75, 0x00, 0x20, 0xAF, 0xD8, 0xAD, 0xB3}}

// The declaration order of the pure virtuals sets the vtable slots that binary callers depend on,
// so reordering them breaks every caller through the interface.
struct IOPCServer : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_IID(0x39C13A4D);
    // pTimeBias and pPercentDeadband may be null to take the defaults. phServerGroup receives the
    // handle that RemoveGroup takes, and ppUnk receives the group as riid.
    virtual HRESULT AddGroup(LPCWSTR szName, BOOL bActive, DWORD dwRequestedUpdateRate, OPCHANDLE hClientGroup,
                             const std::int32_t* pTimeBias, const float* pPercentDeadband, DWORD dwLCID,
                             OPCHANDLE* phServerGroup, DWORD* pRevisedUpdateRate, REFIID riid, IUnknown** ppUnk) = 0;
    virtual HRESULT GetErrorString(HRESULT dwError, LCID dwLocale, LPWSTR* ppString) = 0;
    virtual HRESULT GetGroupByName(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) = 0;
    virtual HRESULT GetStatus(OPCSERVERSTATUS** ppServerStatus) = 0;
    // Without bForce, a group that clients still reference is not removed at once and the call
    // answers OPC_S_INUSE.
    virtual HRESULT RemoveGroup(OPCHANDLE hServerGroup, BOOL bForce) = 0;
    virtual HRESULT CreateGroupEnumerator(DWORD dwScope, REFIID riid, IUnknown** ppUnk) = 0;
};

struct IOPCServerPublicGroups : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_IID(0x39C13A4E);
    virtual HRESULT GetPublicGroupByName(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) = 0;
    virtual HRESULT RemovePublicGroup(OPCHANDLE hServerGroup, BOOL bForce) = 0;
};

struct IOPCBrowseServerAddressSpace : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_IID(0x39C13A4F);
    virtual HRESULT QueryOrganization(OPCNAMESPACETYPE* pNameSpaceType) = 0;
    virtual HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION dwBrowseDirection, LPCWSTR szString) = 0;
    virtual HRESULT BrowseOPCItemIDs(OPCBROWSETYPE dwBrowseFilterType, LPCWSTR szFilterCriteria,
                                     VARTYPE vtDataTypeFilter, DWORD dwAccessRightsFilter,
                                     IEnumString** ppIEnumString) = 0;
    // Combines a name at the current browse position into a full item ID, returned in task memory.
    virtual HRESULT GetItemID(LPCWSTR szItemDataID, LPWSTR* szItemID) = 0;
    virtual HRESULT BrowseAccessPaths(LPCWSTR szItemID, IEnumString** ppIEnumString) = 0;
};

struct IOPCGroupStateMgt : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_IID(0x39C13A50);
    // ppName comes back in task memory.
    virtual HRESULT GetState(DWORD* pUpdateRate, BOOL* pActive, LPWSTR* ppName, std::int32_t* pTimeBias,
                             float* pPercentDeadband, LCID* pLCID, OPCHANDLE* phClientGroup,
                             OPCHANDLE* phServerGroup) = 0;
    // A null pointer leaves that setting unchanged. pRevisedUpdateRate receives the rate the group
    // will actually use.
    virtual HRESULT SetState(const DWORD* pRequestedUpdateRate, DWORD* pRevisedUpdateRate, const BOOL* pActive,
                             const std::int32_t* pTimeBias, const float* pPercentDeadband, const LCID* pLCID,
                             const OPCHANDLE* phClientGroup) = 0;
    virtual HRESULT SetName(LPCWSTR szName) = 0;
    virtual HRESULT CloneGroup(LPCWSTR szName, REFIID riid, IUnknown** ppUnk) = 0;
};

struct IOPCPublicGroupStateMgt : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_IID(0x39C13A51);
    virtual HRESULT GetState(BOOL* pPublic) = 0;
    virtual HRESULT MoveToPublic() = 0;
};

struct IOPCSyncIO : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_IID(0x39C13A52);
    // ppItemValues and ppErrors each hold dwCount entries in the order of phServer, in task memory
    // that the caller frees.
    virtual HRESULT Read(OPCDATASOURCE dwSource, DWORD dwCount, const OPCHANDLE* phServer,
                         OPCITEMSTATE** ppItemValues, HRESULT** ppErrors) = 0;
    // ppErrors is allocated in the same way. TEscritaSincrona carries this call's answer through
    // its callback instead.
    virtual HRESULT Write(DWORD dwCount, const OPCHANDLE* phServer, const VARIANT* pItemValues,
                          HRESULT** ppErrors) = 0;
};

struct IOPCItemMgt : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_IID(0x39C13A54);
    // ppAddResults and ppErrors hold one entry per OPCITEMDEF, in input order.
    virtual HRESULT AddItems(DWORD dwCount, const OPCITEMDEF* pItemArray, OPCITEMRESULT** ppAddResults,
                             HRESULT** ppErrors) = 0;
    virtual HRESULT ValidateItems(DWORD dwCount, const OPCITEMDEF* pItemArray, BOOL bBlobUpdate,
                                  OPCITEMRESULT** ppValidationResults, HRESULT** ppErrors) = 0;
    virtual HRESULT RemoveItems(DWORD dwCount, const OPCHANDLE* phServer, HRESULT** ppErrors) = 0;
    virtual HRESULT SetActiveState(DWORD dwCount, const OPCHANDLE* phServer, BOOL bActive, HRESULT** ppErrors) = 0;
    virtual HRESULT SetClientHandles(DWORD dwCount, const OPCHANDLE* phServer, const OPCHANDLE* phClient,
                                     HRESULT** ppErrors) = 0;
    virtual HRESULT SetDatatypes(DWORD dwCount, const OPCHANDLE* phServer, const VARTYPE* pRequestedDatatypes,
                                 HRESULT** ppErrors) = 0;
    virtual HRESULT CreateEnumerator(REFIID riid, IUnknown** ppUnk) = 0;
};

struct IEnumOPCItemAttributes : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_IID(0x39C13A55);
    // When fewer than celt remain, Next answers S_FALSE; pceltFetched gives how many were
    // returned.
    virtual HRESULT Next(DWORD celt, OPCITEMATTRIBUTES** ppItemArray, DWORD* pceltFetched) = 0;
    virtual HRESULT Skip(DWORD celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumOPCItemAttributes** ppEnumItemAttributes) = 0;
};

// The client implements this interface and the server calls it through a connection point. hGroup
// is the client's group handle, hClientGroup.
struct IOPCDataCallback : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_IID(0x39C13A70);
    // dwTransid is 0 for updates the subscription sends, and the Refresh2 transaction ID when it
    // answers a Refresh2.
    virtual HRESULT OnDataChange(DWORD dwTransid, OPCHANDLE hGroup, HRESULT hrMasterquality, HRESULT hrMastererror,
                                 DWORD dwCount, const OPCHANDLE* phClientItems, const VARIANT* pvValues,
                                 const WORD* pwQualities, const FILETIME* pftTimeStamps, const HRESULT* pErrors) = 0;
    // Answers IOPCAsyncIO2::Read, carrying its dwTransactionID.
    virtual HRESULT OnReadComplete(DWORD dwTransid, OPCHANDLE hGroup, HRESULT hrMasterquality,
                                   HRESULT hrMastererror, DWORD dwCount, const OPCHANDLE* phClientItems,
                                   const VARIANT* pvValues, const WORD* pwQualities, const FILETIME* pftTimeStamps,
                                   const HRESULT* pErrors) = 0;
    virtual HRESULT OnWriteComplete(DWORD dwTransid, OPCHANDLE hGroup, HRESULT hrMastererr, DWORD dwCount,
                                    const OPCHANDLE* pClienthandles, const HRESULT* pErrors) = 0;
    virtual HRESULT OnCancelComplete(DWORD dwTransid, OPCHANDLE hGroup) = 0;
};

struct IOPCAsyncIO2 : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_IID(0x39C13A71);
    // ppErrors reports only per-item checks made at the call; values arrive later in
    // OnReadComplete. pdwCancelID is what Cancel2 takes.
    virtual HRESULT Read(DWORD dwCount, const OPCHANDLE* phServer, DWORD dwTransactionID, DWORD* pdwCancelID,
                         HRESULT** ppErrors) = 0;
    virtual HRESULT Write(DWORD dwCount, const OPCHANDLE* phServer, const VARIANT* pItemValues,
                          DWORD dwTransactionID, DWORD* pdwCancelID, HRESULT** ppErrors) = 0;
    // Reads all active items of the group; the answer comes through OnDataChange with this
    // transaction ID.
    virtual HRESULT Refresh2(OPCDATASOURCE dwSource, DWORD dwTransactionID, DWORD* pdwCancelID) = 0;
    virtual HRESULT Cancel2(DWORD dwCancelID) = 0;
    virtual HRESULT SetEnable(BOOL bEnable) = 0;
    virtual HRESULT GetEnable(BOOL* pbEnable) = 0;
};

struct IOPCItemProperties : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_IID(0x39C13A72);
    // pdwCount sizes the three parallel arrays, which are returned in task memory.
    virtual HRESULT QueryAvailableProperties(LPCWSTR szItemID, DWORD* pdwCount, DWORD** ppPropertyIDs,
                                             LPWSTR** ppDescriptions, VARTYPE** ppvtDataTypes) = 0;
    virtual HRESULT GetItemProperties(LPCWSTR szItemID, DWORD dwCount, const DWORD* pdwPropertyIDs,
                                      VARIANT** ppvData, HRESULT** ppErrors) = 0;
    virtual HRESULT LookupItemIDs(LPCWSTR szItemID, DWORD dwCount, const DWORD* pdwPropertyIDs,
                                  LPWSTR** ppszNewItemIDs, HRESULT** ppErrors) = 0;
};

#undef ZENT_OPC_IID

// The common interfaces share a second tail, differing only in Data1, in the same way as
// ZENT_OPC_IID.
#define ZENT_OPC_COMMON_IID(D1) {D1, 0x07B6, 0x11D2, {0xB2, 0xD8, 0x00, 0x60, 0x08, 0x3B, 0xA1, 0xFB}}

struct IOPCShutdown : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_COMMON_IID(0xF31DFDE1);
    // The server calls this on the client's sink to ask it to release its references.
    virtual HRESULT ShutdownRequest(LPCWSTR szReason) = 0;
};

struct IOPCCommon : IUnknown {
    static constexpr IID IID_ = ZENT_OPC_COMMON_IID(0xF31DFDE2);
    virtual HRESULT SetLocaleID(LCID dwLcid) = 0;
    virtual HRESULT GetLocaleID(LCID* pdwLcid) = 0;
    virtual HRESULT QueryAvailableLocaleIDs(DWORD* pdwCount, LCID** pdwLcid) = 0;
    // ppString comes back in task memory that the caller frees.
    virtual HRESULT GetErrorString(HRESULT dwError, LPWSTR* ppString) = 0;
    virtual HRESULT SetClientName(LPCWSTR szName) = 0;
};

#undef ZENT_OPC_COMMON_IID

// {0000010C-0000-0000-C000-000000000046}
struct IPersist : IUnknown {
    static constexpr IID IID_{0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT GetClassID(CLSID* pClassID) = 0;
};

// {0000010B-0000-0000-C000-000000000046}
struct IPersistFile : IPersist {
    static constexpr IID IID_{0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(LPCWSTR pszFileName, DWORD dwMode) = 0;
    virtual HRESULT Save(LPCWSTR pszFileName, BOOL fRemember) = 0;
    virtual HRESULT SaveCompleted(LPCWSTR pszFileName) = 0;
    virtual HRESULT GetCurFile(LPWSTR* ppszFileName) = 0;
};

// The OPC DA 2.0 servers' component category.
constexpr TGUID CATID_OPCDAServer20{0x63D5F432, 0xCFE4, 0x11D1, {0xB2, 0xC8, 0x00, 0x60, 0x08, 0x3B, 0xA1, 0xFB}};

// The system's own identifiers.
constexpr CLSID CLSID_DA2{0x7A3E6B21, 0x5C4D, 0x4F8E, {0x9B, 0x1A, 0x3D, 0x52, 0x6E, 0x7F, 0x80, 0x01}};
// These identifiers share CLSID_DA2's fields and differ only in the last byte, so each must keep a
// last byte of its own.
constexpr CLSID CLSID_OPCGroup{0x7A3E6B21, 0x5C4D, 0x4F8E, {0x9B, 0x1A, 0x3D, 0x52, 0x6E, 0x7F, 0x80, 0x02}};
constexpr TGUID LIBID_SARNOPC1{0x7A3E6B21, 0x5C4D, 0x4F8E, {0x9B, 0x1A, 0x3D, 0x52, 0x6E, 0x7F, 0x80, 0x03}};

// The server's own interface, which declares no members.
struct IDA2 : IUnknown {
    // Continues the same series of last bytes as the identifiers above, so it too must keep a last
    // byte that no other identifier in the series uses.
    static constexpr IID IID_{0x7A3E6B21, 0x5C4D, 0x4F8E, {0x9B, 0x1A, 0x3D, 0x52, 0x6E, 0x7F, 0x80, 0x04}};
};

// The group's own interface, which declares no members.
struct IOPCGroup : IUnknown {
    static constexpr IID IID_{0x7A3E6B21, 0x5C4D, 0x4F8E, {0x9B, 0x1A, 0x3D, 0x52, 0x6E, 0x7F, 0x80, 0x05}};
};
