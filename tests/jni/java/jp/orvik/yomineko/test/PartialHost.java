package jp.orvik.yomineko.test;

/** A host activity that has only two of the five methods the library looks for. */
public final class PartialHost {
    static int showAdCalls = 0;
    static int getAppIdCalls = 0;

    private PartialHost() {}

    public static String getAppId() {
        getAppIdCalls++;
        return "partial";
    }

    public static void showAd(boolean show) { showAdCalls++; }

    // Same name, other signature: must not be taken for showCenterAd(boolean).
    public static void showCenterAd(int kind) { throw new AssertionError("wrong overload called"); }
}
