package jp.orvik.yomineko;

/**
 * The host helper the in-app page calls for an address that is not a web page (a store
 * link): the phone app opens it outside the game. It also carries a child's progress file
 * out (the share sheet) and in (the document picker, whose file the app hands back through
 * {@link HostActivity#nativeDeliverFile}). Calls arrive on the game's main thread.
 */
public final class HostHelper {
    /** Opens an address outside the game; the phone app starts a view intent. */
    public interface Opener {
        void openUri(String uri);
    }

    /** Files in and out; the phone app shares a file and starts the document picker here. */
    public interface Files {
        /** Hands the file to the player; what to tell them (where it went), or null when it could not. */
        String offerFile(String name, byte[] bytes);
        /** Whether a picker can be shown now. */
        boolean canPickFile();
        /** Shows the picker; the file picked goes to HostActivity.nativeDeliverFile. */
        void pickFile();
    }

    /** Until the app installs its own: no files. */
    private static final class NoFiles implements Files {
        public String offerFile(String name, byte[] bytes) { return null; }
        public boolean canPickFile() { return false; }
        public void pickFile() {}
    }

    private static volatile Opener opener = uri -> {};
    private static volatile Files files = new NoFiles();

    private HostHelper() {}

    /** Null puts back the one that takes no files. */
    public static void setFiles(Files f) { files = f != null ? f : new NoFiles(); }

    public static String offerFile(String name, byte[] bytes) { return files.offerFile(name, bytes); }
    public static boolean canPickFile() { return files.canPickFile(); }
    public static void pickFile() { files.pickFile(); }

    /** Null puts back the one that opens nothing. */
    public static void setOpener(Opener o) { opener = o != null ? o : uri -> {}; }

    public static void openUri(String uri) { opener.openUri(uri); }
}
