#include "engine/core/Application.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
ApplicationInfo& App() { return Engine::Current().App(); }
DeviceInfo& Device() { return Engine::Current().Device(); }
}  // namespace

const std::string& Application::Version() { return App().version; }
const std::string& Application::Identifier() { return App().identifier; }
const std::string& Application::Platform() { return App().platform; }
const std::string& Application::ProductName() { return App().productName; }
bool Application::IsEditor() { return App().isEditor; }
bool Application::IsDebugBuild() { return App().isDebugBuild; }
bool Application::IsPlaying() { return Engine::HasCurrent() && App().isPlaying; }
const std::string& Application::SystemLanguage() { return App().systemLanguage; }
const std::string& Application::PersistentDataPath() { return App().persistentDataPath; }
const std::string& Application::DataPath() { return App().dataPath; }
const std::string& Application::StreamingAssetsPath() { return App().streamingAssetsPath; }
int Application::TargetFrameRate() { return App().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { App().targetFrameRate = fps; }
NetworkReachability Application::InternetReachability() { return App().internetReachability; }
void Application::SetInternetReachability(NetworkReachability reachability) {
  App().internetReachability = reachability;
}
void Application::Quit(int exitCode) { Engine::Current().RequestQuit(exitCode); }

void Application::OpenURL(const std::string& url) {
  OpenedUrls& opened = Engine::Current().Urls();
  opened.urls.push_back(url);
  if (opened.handler) opened.handler(url);
}

const std::string& SystemInfo::DeviceModel() { return Device().deviceModel; }
const std::string& SystemInfo::DeviceUniqueIdentifier() { return Device().deviceUniqueIdentifier; }
const std::string& SystemInfo::OperatingSystem() { return Device().operatingSystem; }
int SystemInfo::SystemMemorySize() { return Device().systemMemorySize; }

int Screen::SleepTimeout() { return Engine::Current().SleepTimeoutValue(); }
void Screen::SetSleepTimeout(int value) { Engine::Current().SetSleepTimeoutValue(value); }

}  // namespace engine
