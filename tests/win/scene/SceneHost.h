#pragma once
// The scene window in this process, as the saver window creates it: its
// show written where the show folder lookup finds it first, and a top-level
// host window standing in for the saver window.

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saver/scene/SceneWindow.h"
#include "saver/shell/ConfigText.h"
#include "tests/e2e/scene/SceneCapture.h"
#include "tools/showmaker/ShowWriter.h"

namespace scene_win {

// <common application data>\Orlenbrook\Fotovane\<this program's name>, the
// first place the show folder lookup tries, holding <name>.dat; and the
// show's "Smooth" setting, 0 unless asked (the pictures as they come, whose
// texels and texture sizes the tests know), until the show goes.
class ShowInPlace {
public:
    explicit ShowInPlace(const ShowContent& content, bool smooth = false)
        : settingsKey(kSettingsKeyPrefix + content.name) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, settingsKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            const DWORD value = smooth ? 1 : 0;
            RegSetValueExA(key, kSmoothValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
            RegCloseKey(key);
        } else {
            ADD_FAILURE() << "the show's settings key cannot be made";
        }
        char module[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, module, MAX_PATH);
        std::string name = module;
        name = name.substr(name.rfind('\\') + 1);
        name = name.substr(0, name.rfind('.'));
        char common[MAX_PATH] = {};
        SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common);
        folders = {std::string(common) + "\\Orlenbrook", std::string(common) + "\\Orlenbrook\\Fotovane",
                   std::string(common) + "\\Orlenbrook\\Fotovane\\" + name};
        for (const std::string& folder : folders) CreateDirectoryA(folder.c_str(), nullptr);
        path = folders.back() + "\\" + name + ".dat";
        std::string error;
        EXPECT_TRUE(WriteShowFile(path, content, error)) << error;
    }
    ~ShowInPlace() {
        RegDeleteKeyA(HKEY_CURRENT_USER, settingsKey.c_str());
        DeleteFileA(path.c_str());
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectoryA(it->c_str());
    }
    ShowInPlace(const ShowInPlace&) = delete;
    ShowInPlace& operator=(const ShowInPlace&) = delete;

private:
    std::string settingsKey;
    std::vector<std::string> folders;
    std::string path;
};

// The saver window's stand-in: a top-level pop-up, so the scene window
// runs as in full screen.
class Host {
public:
    static constexpr int kWidth = 320, kHeight = 240;

    Host() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "FacetrySceneHost";
        RegisterClassA(&wc);
        WNDCLASSA scene{};
        scene.lpfnWndProc = SceneWindowProc;
        scene.hInstance = wc.hInstance;
        scene.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        scene.lpszClassName = kSceneClassName;
        RegisterClassA(&scene);
        window = CreateWindowExA(0, wc.lpszClassName, "Host", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    }
    ~Host() { DestroyWindow(window); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    HWND CreateScene() const {
        return CreateWindowExA(0, kSceneClassName, "", WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS |
                               WS_CLIPCHILDREN, 0, 0, kWidth, kHeight, window, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
    }
    HWND window = nullptr;
};

inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace scene_win
