package jp.orvik.yomineko;

/**
 * The static entry points the native game library calls on the host activity: the app's
 * identity and the three kinds of advertisement. The phone app's activity installs its
 * {@link Host} when it is created and then calls {@link #nativeInit()} once the library is
 * loaded. All calls arrive on the game's main thread and must return at once.
 */
public final class HostActivity {
    /** What the app does for each call; the phone app plugs in its ad networks here. */
    public interface Host {
        String appId();
        String appVersion();
        void showAd(boolean show);
        void showCenterAd(boolean show);
        void showInterAd(boolean show);
    }

    /** Until the app installs its own: a fixed identity and no advertisements. */
    private static final class QuietHost implements Host {
        public String appId() { return "jp.orvik.yomineko"; }
        public String appVersion() { return "0"; }
        public void showAd(boolean show) {}
        public void showCenterAd(boolean show) {}
        public void showInterAd(boolean show) {}
    }

    private static volatile Host host = new QuietHost();

    private HostActivity() {}

    /** Null puts back the quiet host. */
    public static void setHost(Host h) { host = h != null ? h : new QuietHost(); }

    /** Creates the game's application object (a second call replaces it). */
    public static native void nativeInit();

    /** A file the player picked (a progress backup), for the game; main thread. */
    public static native void nativeDeliverFile(String name, byte[] bytes);

    /** Never null: the library copies the text. */
    public static String getAppId() {
        String id = host.appId();
        return id != null ? id : "";
    }

    public static String getAppVersion() {
        String version = host.appVersion();
        return version != null ? version : "";
    }

    public static void showAd(boolean show) { host.showAd(show); }
    public static void showCenterAd(boolean show) { host.showCenterAd(show); }
    public static void showInterAd(boolean show) { host.showInterAd(show); }
}
