package jp.orvik.yomineko.test;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

import jp.orvik.yomineko.HostActivity;
import jp.orvik.yomineko.HostHelper;

/**
 * Runs the native library's host bridge on a real JVM: every host call, its arguments, the
 * texts it returns (non-ASCII included), missing methods and classes, exceptions thrown by
 * the host, files in and out, and 10,000 calls in one native frame (run under -Xcheck:jni, which reports any
 * leaked local reference). Prints "N passed, M failed"; exit status 1 on a failure.
 */
public final class BridgeTest {
    static native void captureLog();
    static native String[] takeLogLines();
    static native boolean applicationIsLive();
    static native String appId();
    static native byte[] appIdUtf8();
    static native String version();
    static native byte[] versionUtf8();
    static native void showAd(boolean show);
    static native void showCenterAd(boolean show);
    static native void showInterAd(boolean show);
    static native void openUri(String uri);
    static native void openUriBytes(byte[] uri);
    static native void useClasses(String activity, String helper);
    static native int repeatCalls(int n);
    static native String offerFile(String name, byte[] bytes);
    static native boolean canPickFile();
    static native void pickFile();
    static native void takeFiles(boolean on);
    static native byte[] receivedFile();

    /** Records the files the library hands out and the pickers it asks for. */
    static final class FileRecorder implements HostHelper.Files {
        final List<String> calls = new ArrayList<>();
        boolean refuse = false;
        boolean throwOnOffer = false;
        public String offerFile(String name, byte[] bytes) {
            calls.add("offer:" + name + ":" + new String(bytes, StandardCharsets.UTF_8));
            if (throwOnOffer) throw new IllegalStateException("no share sheet");
            return refuse ? null : "Files/" + name;
        }
        public boolean canPickFile() { return true; }
        public void pickFile() { calls.add("pick"); }
    }

    /** Records what the library asked of the host. */
    static final class Recorder implements HostActivity.Host, HostHelper.Opener {
        final List<String> calls = new ArrayList<>();
        String id = "jp.orvik.yomineko";
        String version = "1.0.4";
        boolean throwOnInterAd = false;
        boolean counting = false;
        int count = 0;

        private void record(String call) {
            if (counting) count++;
            else calls.add(call);
        }
        public String appId() { record("getAppId"); return id; }
        public String appVersion() { record("getAppVersion"); return version; }
        public void showAd(boolean show) { record("showAd:" + show); }
        public void showCenterAd(boolean show) { record("showCenterAd:" + show); }
        public void showInterAd(boolean show) {
            record("showInterAd:" + show);
            if (throwOnInterAd) throw new IllegalStateException("ad network down");
        }
        public void openUri(String uri) { record("openUri:" + uri); }
        List<String> take() {
            List<String> out = new ArrayList<>(calls);
            calls.clear();
            return out;
        }
    }

    static int passed = 0, failed = 0;

    static void check(String what, boolean ok) {
        if (ok) {
            passed++;
        } else {
            failed++;
            System.out.println("FAILED: " + what);
        }
    }

    static void checkEquals(String what, Object expected, Object actual) {
        boolean ok = expected == null ? actual == null : expected.equals(actual);
        if (!ok) what += " (expected <" + expected + ">, got <" + actual + ">)";
        check(what, ok);
    }

    static boolean anyLine(String[] lines, String part) {
        for (String l : lines) if (l.contains(part)) return true;
        return false;
    }

    public static void main(String[] args) {
        System.loadLibrary("yomineko_jnitest");
        captureLog();
        Recorder host = new Recorder();
        HostActivity.setHost(host);
        HostHelper.setOpener(host);

        // Start-up: one line under "main", one application object; a second start replaces it.
        HostActivity.nativeInit();
        String[] lines = takeLogLines();
        check("nativeInit logs under tag main", anyLine(lines, "main|"));
        check("nativeInit makes the application object", applicationIsLive());
        HostActivity.nativeInit();
        takeLogLines();
        check("a second nativeInit leaves one live application object", applicationIsLive());

        // Texts, ASCII and not: Java's UTF-16 arrives as standard UTF-8 and goes back intact.
        String[] texts = {
            "jp.orvik.yomineko", "読み猫 ねこ", "𠮟る 🐟", "nul\u0000inside", "é", "",
        };
        for (String t : texts) {
            host.id = t;
            host.version = "v" + t;
            checkEquals("appId round trip of " + Arrays.toString(t.getBytes(StandardCharsets.UTF_8)), t, appId());
            check("appId is UTF-8 for " + t, Arrays.equals(t.getBytes(StandardCharsets.UTF_8), appIdUtf8()));
            checkEquals("version round trip of " + t, "v" + t, version());
            check("version is UTF-8 for " + t,
                  Arrays.equals(("v" + t).getBytes(StandardCharsets.UTF_8), versionUtf8()));
        }
        host.take();
        takeLogLines();

        host.id = "jp.orvik.yomineko";
        host.version = "1.0.4";
        checkEquals("appId", "jp.orvik.yomineko", appId());
        checkEquals("one getAppId call", List.of("getAppId"), host.take());
        checkEquals("version", "1.0.4", version());
        checkEquals("one getAppVersion call", List.of("getAppVersion"), host.take());
        lines = takeLogLines();
        check("version logs NativeLauncher::start", anyLine(lines, "NativeLauncher::start"));
        check("version logs its value", anyLine(lines, "NativeLauncher::1.0.4"));

        // Flags, in order, with their values.
        showAd(true);
        showAd(false);
        showCenterAd(true);
        showCenterAd(false);
        showInterAd(true);
        showInterAd(false);
        checkEquals("show/hide calls and flags",
                    List.of("showAd:true", "showAd:false", "showCenterAd:true", "showCenterAd:false",
                            "showInterAd:true", "showInterAd:false"),
                    host.take());

        // openUri on the helper class with the address as given.
        String uri = "market://details?id=jp.orvik.yomineko&q=ねこ𠮟";
        openUri(uri);
        checkEquals("openUri with a non-ASCII address", List.of("openUri:" + uri), host.take());
        openUriBytes(new byte[] {'a', (byte) 0xFF, 'b'});
        checkEquals("broken UTF-8 reaches Java as a replacement character", List.of("openUri:a\uFFFDb"),
                    host.take());

        // A host method that throws: cleared, logged, the game goes on.
        host.throwOnInterAd = true;
        showInterAd(true);
        host.throwOnInterAd = false;
        showAd(true);
        checkEquals("a throwing host method does not stop later calls", List.of("showInterAd:true", "showAd:true"),
                    host.take());
        check("a throwing host method is logged", anyLine(takeLogLines(), "threw"));

        // Missing methods: skipped without an exception; missing texts are empty and logged.
        useClasses("jp/orvik/yomineko/test/PartialHost", "jp/orvik/yomineko/test/NoSuchHelper");
        showAd(true);
        showCenterAd(true);
        showInterAd(true);
        openUri("market://x");
        checkEquals("only the present method was called", 1, PartialHost.showAdCalls);
        checkEquals("getAppId still answers", "partial", appId());
        takeLogLines();
        checkEquals("missing getAppVersion gives the empty text", "", version());
        check("missing getAppVersion is logged", takeLogLines().length > 0);
        checkEquals("the app's own host heard nothing", List.of(), host.take());

        useClasses("jp/orvik/yomineko/test/NoSuchClass", "jp/orvik/yomineko/test/NoSuchHelper");
        checkEquals("missing class gives the empty id", "", appId());
        showAd(true);
        checkEquals("missing class calls nothing", List.of(), host.take());

        // 10,000 rounds of every call on the missing paths, then on the real ones.
        checkEquals("10,000 rounds with missing classes", 10000, repeatCalls(10000));
        useClasses("jp/orvik/yomineko/test/PartialHost", "jp/orvik/yomineko/test/NoSuchHelper");
        checkEquals("10,000 rounds with missing methods", 10000, repeatCalls(10000));
        useClasses(null, null);
        host.counting = true;
        checkEquals("10,000 rounds of every call", 10000, repeatCalls(10000));
        host.counting = false;
        checkEquals("every call of the rounds reached the host", 60000, host.count);
        takeLogLines();

        // Files: out through the helper (name and bytes as the game gave them, non-ASCII
        // included), in through nativeDeliverFile to whatever takes files.
        checkEquals("no files before the app installs its helper", null, offerFile("a.yomineko", new byte[] {1}));
        check("no picker before the app installs its helper", !canPickFile());
        FileRecorder files = new FileRecorder();
        HostHelper.setFiles(files);
        String json = "{\"child\": \"はな🐟\"}";
        checkEquals("the host says where the file went", "Files/yomineko-はな-2025-04-07.yomineko",
                    offerFile("yomineko-はな-2025-04-07.yomineko", json.getBytes(StandardCharsets.UTF_8)));
        checkEquals("the file's name and bytes reach the host",
                    List.of("offer:yomineko-はな-2025-04-07.yomineko:" + json), files.calls);
        files.calls.clear();
        files.refuse = true;
        checkEquals("a file the host could not take fails", null, offerFile("b.yomineko", new byte[0]));
        files.refuse = false;
        files.throwOnOffer = true;
        checkEquals("a throwing host fails the offer", null, offerFile("c.yomineko", new byte[] {'x'}));
        files.throwOnOffer = false;
        check("a throwing offer is logged", anyLine(takeLogLines(), "threw"));
        files.calls.clear();
        check("the helper's picker", canPickFile());
        pickFile();
        checkEquals("pick asks the host", List.of("pick"), files.calls);
        HostActivity.nativeDeliverFile("x.yomineko", "dropped".getBytes(StandardCharsets.UTF_8));
        check("a file nobody takes is logged", anyLine(takeLogLines(), "no file is taken"));
        takeFiles(true);
        byte[] picked = {'{', (byte) 0xE3, (byte) 0x81, (byte) 0xAF, 0, (byte) 0xFF, '}'};
        HostActivity.nativeDeliverFile("はな.yomineko", picked);
        byte[] want = ("はな.yomineko|").getBytes(StandardCharsets.UTF_8);
        byte[] expected = Arrays.copyOf(want, want.length + picked.length);
        System.arraycopy(picked, 0, expected, want.length, picked.length);
        check("a picked file reaches the game byte for byte", Arrays.equals(expected, receivedFile()));
        takeFiles(false);
        HostHelper.setFiles(null);

        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }
}
