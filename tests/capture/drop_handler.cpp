// scv_drop_handler.dll: a shell drop handler for the Send To tests, registered for a file type
// of the tests. The shell creates it for an entry of that type, tells it the entry's path
// (IPersistFile::Load) and asks it for IDropTarget. Every DragEnter, Drop and DragLeave is
// recorded as one UTF-8 line, "EVENT\tENTRY\tFILE..." (the files of the data object's
// CF_HDROP), appended to the file the environment variable SCV_DROP_LOG names. An entry whose
// name begins with "refuse" refuses every drop.
#include <windows.h>

#include <objidl.h>
#include <shellapi.h>

#include <string>

namespace {

// {5C1D2E3F-7A4B-4C6D-9E8F-0A1B2C3D4E5F}
constexpr CLSID kHandlerClass = {
    0x5c1d2e3f, 0x7a4b, 0x4c6d, {0x9e, 0x8f, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}};

// Count of DropHandler objects alive; DllCanUnloadNow lets the DLL go only at zero. The static
// factory is not counted.
LONG liveObjects = 0;

// Two passes: the first asks for the length in bytes, the second fills a string of exactly that
// size. An empty input gives an empty string.
std::string Utf8(const std::wstring& wide) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr,
                                  0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(), bytes,
                      nullptr, nullptr);
  return out;
}

std::wstring FilesOf(IDataObject* data) {
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  // DragLeave passes no data object, so its line ends in this marker instead of file names.
  if (!data || FAILED(data->GetData(&format, &medium))) return L"\t(no CF_HDROP)";
  std::wstring files;
  auto drop = static_cast<HDROP>(medium.hGlobal);
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    wchar_t name[MAX_PATH] = {};
    DragQueryFileW(drop, i, name, MAX_PATH);
    files += L"\t";
    files += name;
  }
  ReleaseStgMedium(&medium);
  return files;
}

void Record(const wchar_t* event, const std::wstring& entry, IDataObject* data) {
  wchar_t path[MAX_PATH] = {};
  // Nothing is recorded unless SCV_DROP_LOG is set. The file is opened afresh for each event with
  // append access, so each line goes on the end, and readers may read it meanwhile.
  if (!GetEnvironmentVariableW(L"SCV_DROP_LOG", path, MAX_PATH)) return;
  std::string line = Utf8(event + (L"\t" + entry) + FilesOf(data)) + "\n";
  HANDLE log =
      CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (log == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(log);
}

class DropHandler : public IPersistFile, public IDropTarget {
 public:
  DropHandler() { InterlockedIncrement(&liveObjects); }
  virtual ~DropHandler() { InterlockedDecrement(&liveObjects); }

  // Both interfaces come from one object with one count. IUnknown and IPersist go to the
  // IPersistFile base, so every IUnknown query yields the same pointer.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IPersist) ||
        IsEqualIID(id, IID_IPersistFile)) {
      *out = static_cast<IPersistFile*>(this);
    } else if (IsEqualIID(id, IID_IDropTarget)) {
      *out = static_cast<IDropTarget*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG left = InterlockedDecrement(&references_);
    // The count starts at 1 for the creator, so the object is deleted on the last Release. The
    // value is returned from the local, since the object may be gone by then.
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override {
    *id = kHandlerClass;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  // The shell's path to the entry, kept for every record and for Refuses; before Load it is empty.
  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR name, DWORD) override {
    entry_ = name;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* name) override {
    *name = nullptr;
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    Record(L"enter", entry_, data);
    *effect &= Refuses() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    Record(L"leave", entry_, nullptr);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    Record(L"drop", entry_, data);
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }

 private:
  // An entry whose name begins with "refuse" stands for a target that takes no file.
  bool Refuses() const {
    // The compare starts after the last separator, or at 0 for a bare name, and covers at most six
    // characters. So "C:\t\refuse-all.x" refuses, and "refuse" in a folder name does not.
    const size_t name = entry_.find_last_of(L"\\/");
    return entry_.compare(name == std::wstring::npos ? 0 : name + 1, 6, L"refuse") == 0;
  }

  LONG references_ = 1;
  std::wstring entry_;
};

class Factory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IClassFactory)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is one static object that lives as long as the DLL, so its counts are fixed values
  // and it never deletes itself.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* handler = new DropHandler;
    // QueryInterface adds a reference for the caller and Release drops the creator's, so a failed
    // query deletes the new object.
    HRESULT result = handler->QueryInterface(id, out);
    handler->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory factory;

}  // namespace

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID id, REFIID interfaceId, void** out) {
  if (!IsEqualCLSID(id, kHandlerClass)) {
    *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  // Only kHandlerClass is served, always by the one static factory.
  return factory.QueryInterface(interfaceId, out);
}

extern "C" HRESULT __stdcall DllCanUnloadNow() {
  return liveObjects == 0 ? S_OK : S_FALSE;
}
