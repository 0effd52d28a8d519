import { useCallback, useEffect, useRef, useState } from 'react';
import { hexToRgba } from '../platform/color';
import {
  cliVersion,
  openPickerWindow,
  openProjectWindow,
  openUpdaterWindow,
  showCurrentWindow,
  validateProject,
} from '../platform/commands';
import { afterTwoFrames } from '../platform/frames';
import {
  DARK_BACKGROUND,
  HELP_URL,
  ISSUES_URL,
  LIGHT_BACKGROUND,
  MIN_CLI_VERSION,
  WEBSITE_URL,
} from '../platform/settings';
import {
  closeWindow,
  openExternal,
  openFolderDialog,
  setWindowBackground,
  setWindowTheme,
  setWindowTitle,
} from '../platform/shell';
import { useWindowCommands } from '../ui/commands';
import { lazyModule, useLazyModule } from '../ui/lazyModule';
import { useRequests } from '../ui/requests';
import { themeStore, useTheme } from '../ui/theme';
import type { ProjectInfo } from '../platform/types';
import { startUpdateChecks } from './updater/updates';
import { isOlderVersion } from './version';
import { windowTitle } from '../platform/windowTitle';
import { Picker } from './Picker';

// Only the picker is in the start-up script; the other views load when first shown. They are
// rendered directly once loaded, not through Suspense: React holds back content revealed after
// a fallback for up to 300 ms, which a window would spend hidden.
const workspaceChunk = lazyModule(() => import('../workspace/Workspace'));
const updaterChunk = lazyModule(() => import('./Updater'));
const cliNoticeChunk = lazyModule(() => import('./CliNotice'));

const ignore = () => {};

/**
 * What every window has, the updater's included: the native window (background under the
 * page, decorations, menu bar) follows the theme, and the menu's window-wide items work.
 */
function useEveryWindow() {
  const { resolved } = useTheme();
  useEffect(() => {
    void setWindowBackground(hexToRgba(resolved === 'dark' ? DARK_BACKGROUND : LIGHT_BACKGROUND)).catch(ignore);
    void setWindowTheme(resolved).catch(ignore);
  }, [resolved]);

  useWindowCommands({
    'toggle-theme': () => themeStore.toggle(),
    help: () => void openExternal(HELP_URL).catch(ignore),
    'visit-website': () => void openExternal(WEBSITE_URL).catch(ignore),
    'report-issue': () => void openExternal(ISSUES_URL).catch(ignore),
    'check-updates': () => void openUpdaterWindow().catch(ignore),
  });
}

/** Routes the window by its address: updater view, project workspace or picker. */
export function Root() {
  useEveryWindow();
  const params = new URLSearchParams(window.location.search);
  const updater = params.get('route') === 'updater';
  const updaterView = useLazyModule(updaterChunk, updater);
  if (updater) return updaterView ? <updaterView.Updater /> : null;
  return <MainRoot path={params.get('path')} />;
}

function MainRoot({ path }: { path: string | null }) {
  const [project, setProject] = useState<ProjectInfo | null>(null);
  // A project window stays blank (and hidden) until its folder has been validated.
  const [validating, setValidating] = useState(path !== null);
  const [pageTitle, setPageTitle] = useState<string | null>(null);
  // undefined: not known yet; null: no usable CLI version.
  const [cli, setCli] = useState<string | null | undefined>(undefined);
  const [cliNoticeDismissed, setCliNoticeDismissed] = useState(false);
  const shown = useRef(false);

  const projectRoot = useRef<string | undefined>(undefined);

  const changeProject = useCallback((next: ProjectInfo | null) => {
    if (projectRoot.current !== next?.root) setPageTitle(null);
    projectRoot.current = next?.root;
    setProject(next);
  }, []);

  const showWindow = useCallback(() => {
    if (shown.current) return;
    shown.current = true;
    void showCurrentWindow().catch(ignore);
  }, []);

  const refreshCliVersion = useCallback(() => {
    return cliVersion()
      .then((v) => setCli(typeof v === 'string' ? v : null))
      .catch(() => setCli(null));
  }, []);

  // Start-up queries.
  const requests = useRequests();
  useEffect(() => {
    const current = requests.latest();
    if (path !== null) {
      validateProject(path)
        .then((info) => {
          if (current() && info?.has_docs) changeProject(info);
        })
        .catch(ignore)
        .finally(() => current() && setValidating(false));
    }
    refreshCliVersion();
  }, [path, changeProject, refreshCliVersion, requests]);

  // A window without a project path shows itself once the first render has painted.
  useEffect(() => (path === null ? afterTwoFrames(showWindow) : undefined), [path, showWindow]);

  useEffect(() => {
    void setWindowTitle(windowTitle(project, pageTitle)).catch(ignore);
  }, [project, pageTitle]);

  useEffect(() => startUpdateChecks(), []);

  const leaveProject = useCallback(async () => {
    try {
      await openPickerWindow();
    } catch {
      changeProject(null);
      return;
    }
    if (path === null) {
      changeProject(null);
      return;
    }
    await closeWindow().catch(() => changeProject(null));
  }, [path, changeProject]);

  useWindowCommands({
    'open-folder': () => {
      void (async () => {
        const chosen = await openFolderDialog();
        if (!chosen) return;
        const info = await validateProject(chosen);
        if (info?.has_docs) changeProject(info);
      })().catch(ignore);
    },
    'open-folder-new-window': () => {
      void (async () => {
        const chosen = await openFolderDialog();
        if (chosen) await openProjectWindow(chosen);
      })().catch(ignore);
    },
  });

  // Fetched while the folder is validated rather than after.
  const workspace = useLazyModule(workspaceChunk, path !== null || project !== null);

  const dismissCliNotice = useCallback(() => setCliNoticeDismissed(true), []);
  const showCliNotice =
    typeof cli === 'string' && isOlderVersion(cli, MIN_CLI_VERSION) && !cliNoticeDismissed;
  const cliNotice = useLazyModule(cliNoticeChunk, showCliNotice);

  return (
    <>
      {validating ? null : project ? (
        workspace && (
          <workspace.Workspace
            key={project.root}
            project={project}
            onLeave={() => void leaveProject()}
            onPageTitle={setPageTitle}
            onFirstPaint={showWindow}
          />
        )
      ) : (
        <Picker />
      )}
      {showCliNotice && cliNotice && (
        <cliNotice.CliNotice
          current={cli}
          required={MIN_CLI_VERSION}
          onDismiss={dismissCliNotice}
          onUpdated={refreshCliVersion}
        />
      )}
    </>
  );
}
