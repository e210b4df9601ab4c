package jp.orvik.yomineko;

/**
 * The host helper the in-app page calls for an address that is not a web page (a store
 * link): the phone app opens it outside the game. Calls arrive on the game's main thread.
 */
public final class HostHelper {
    /** Opens an address outside the game; the phone app starts a view intent. */
    public interface Opener {
        void openUri(String uri);
    }

    private static volatile Opener opener = uri -> {};

    private HostHelper() {}

    /** Null puts back the one that opens nothing. */
    public static void setOpener(Opener o) { opener = o != null ? o : uri -> {}; }

    public static void openUri(String uri) { opener.openUri(uri); }
}
