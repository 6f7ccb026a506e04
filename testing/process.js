// The lumo-debug process behind a Lumo: finding the executable, spawning it with its temporary home,
// the parent pipe it tells its endpoint's address on, its log, and its end.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { accessSync, constants, mkdtempSync, mkdirSync, rmSync, existsSync, statSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname, resolve, delimiter } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LumoError } from './error.js';

const here = dirname(fileURLToPath(import.meta.url));
const LOG_LINES_KEPT = 200;
const LOG_LINES_SHOWN = 15;
export const START_TIMEOUT_MS = 30000;
const EXECUTABLE = 'lumo-debug';
const BUILD_TREES = ['build', 'build-release', 'build-debug'];
const running = new Set();
const temporaryFolders = new Set();

// A test runner's exit, however it comes, ends every lumo-debug this process started and removes
// their temporary homes. A SIGKILL skips this: lumo-debug then sees its --parent-pipe end. A launch
// left open keeps nothing alive: the runner ends once its tests have, and says what it ended.
function endAll() {
  for (const child of running) {
    try { child.kill('SIGKILL'); } catch { /* already gone */ }
  }
  for (const folder of temporaryFolders) rmSync(folder, { recursive: true, force: true });
}
process.on('exit', () => {
  for (const child of running) {
    process.stderr.write(`lumo-test: lumo-debug (pid ${child.pid}) was never closed; ended as the test process exits. ` +
                         'Call lumo.close() in an after() hook.\n');
  }
  endAll();
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => { endAll(); process.kill(process.pid, signal); });
}

function isExecutable(path) {
  try {
    accessSync(path, constants.X_OK);
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

/**
 * The lumo-debug to run: `executable`, else LUMO_DEBUG, else the repository's build tree, else PATH
 * (the installed package). A named one that is missing is an error of its own; none at all names all four.
 */
export function findExecutable({ executable, env = process.env, repository = resolve(here, '..') } = {}) {
  const named = (path, by) => {
    if (isExecutable(path)) return path;
    throw new LumoError(`${by} names ${path}, which is not an executable file.`);
  };
  const onPath = name => (env.PATH ?? '').split(delimiter).filter(Boolean).map(dir => join(dir, name));
  // A bare name is looked up on PATH, as a shell would.
  const located = path => (path.includes('/') ? resolve(path) : onPath(path).find(isExecutable) ?? path);
  if (executable) return named(located(executable), 'launch({executable})');
  if (env.LUMO_DEBUG) return named(located(env.LUMO_DEBUG), 'LUMO_DEBUG');
  // An installed copy of the client lies in no repository: it has no build tree to look in.
  const inRepository = existsSync(join(repository, 'app', 'main.cpp'));
  const built = inRepository ? BUILD_TREES.map(tree => join(repository, tree, 'app', EXECUTABLE)) : [];
  const found = [...built, ...onPath(EXECUTABLE)].find(isExecutable);
  if (found) return found;
  throw new LumoError([
    'No lumo-debug was found. Looked at, in this order:',
    '  1. launch({executable}): not given',
    '  2. the LUMO_DEBUG environment variable: not set',
    `  3. the repository's build tree: ${inRepository ? `no ${built.join(', no ')}` : `${repository} is no Lumo repository`}`,
    `  4. PATH (the installed package): no ${EXECUTABLE} in ${env.PATH || '(empty)'}`,
    'Build it (scripts/build.sh), install the Debian package, or name it with one of the first two.',
  ].join('\n'));
}

/** The lumo-debug launch() would run. */
export function defaultExecutable() {
  return findExecutable();
}

function runtimeDir() {
  const given = process.env.XDG_RUNTIME_DIR;
  if (given && existsSync(given) && (statSync(given).mode & 0o077) === 0) return given;
  const dir = join(tmpdir(), `lumo-runtime-${process.getuid?.() ?? 'user'}`);
  mkdirSync(dir, { recursive: true, mode: 0o700 });
  chmodSync(dir, 0o700);
  return dir;
}

function locationArgument(location) {
  if (location === undefined || location === null) return [];
  if (location === 'off' || typeof location === 'string') return ['--location', location];
  return ['--location', `${location.latitude},${location.longitude}`];
}

// The pipe lumo-debug watches (its end is the runner's life) and tells its endpoint's address on.
const PARENT_PIPE_FD = 3;

function launchArguments(options, home) {
  const args = ['--automation', '0', '--home', home, '--device', options.device ?? 'phone',
                '--parent-pipe', String(PARENT_PIPE_FD), ...locationArgument(options.location)];
  if (!options.display) args.unshift('--headless');
  if (options.engine) args.push('--engine', options.engine);
  if (options.app) args.push('--app', resolve(options.app));
  if (options.camera) args.push('--camera', resolve(options.camera));
  if (options.debugButton === false) args.push('--debug-button', 'off');
  return [...args, ...(options.args ?? [])];
}

// The inspector's own port, when the caller opened it (it has no token).
function inspectorPort(args = []) {
  const at = args.indexOf('--remote-debugging');
  return at >= 0 ? Number(args[at + 1]) : undefined;
}

/**
 * Spawns lumo-debug with launch()'s options, with a fresh token and a temporary work folder; answers
 * the child, the token, the folder and the inspector's port.
 */
export function spawnLumoDebug(options) {
  const executable = findExecutable({ executable: options.executable });
  const token = randomBytes(24).toString('base64url');
  const workDir = mkdtempSync(join(tmpdir(), 'lumo-test-'));
  const home = options.home ? resolve(options.home) : join(workDir, 'home');
  // The client's own token comes last: a caller's LUMO_AUTOMATION_TOKEN cannot lock the client out.
  const env = {
    ...process.env,
    // A display given: a window there, for input from outside (xdotool) and a recording.
    ...(options.display ? { QT_QPA_PLATFORM: 'xcb', DISPLAY: options.display }
      : { QT_QPA_PLATFORM: 'offscreen' }),
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    XDG_RUNTIME_DIR: runtimeDir(),
    ...(options.env ?? {}),
    LUMO_AUTOMATION_TOKEN: token,
  };
  // Descriptor 3 is a socket pair: lumo-debug tells the endpoint's address on it and quits at its end.
  const child = spawn(executable, launchArguments(options, home),
                      { env, stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  running.add(child);
  temporaryFolders.add(workDir);
  return { child, token, workDir, devtoolsPort: inspectorPort(options.args) };
}

// Calls back with each whole line the stream gives.
function eachLine(stream, take) {
  let rest = '';
  stream.on('data', chunk => {
    const lines = (rest + chunk).split('\n');
    rest = lines.pop();
    for (const line of lines) take(line);
  });
}

/** A spawned lumo-debug: its endpoint's address once told, its log, its exit and its end. */
export class LumoDebugProcess {
  constructor(child, workDir) {
    this.child = child;
    this.workDir = workDir;
    this._log = [];
    this.exit = new Promise(done => {
      child.on('exit', (code, signal) => { running.delete(child); done({ code, signal }); });
      child.on('error', error => { running.delete(child); done({ code: null, signal: null, error }); });
    });
    this._pipe = child.stdio[PARENT_PIPE_FD];
    // Nothing else is written on the pipe; a closed pipe is no error of the test's.
    this._pipe.on('error', () => {});
    this._pipe.setEncoding('utf8');
    eachLine(this._pipe, line => this._told(line));
    child.stderr.setEncoding('utf8');
    eachLine(child.stderr, line => this._logLine(line));
  }

  // What lumo-debug tells on its parent pipe: one JSON line with the endpoint's address.
  _told(line) {
    try {
      const { automation } = JSON.parse(line);
      if (automation && !this.baseUrl) {
        this.baseUrl = automation;
        this._onAddress?.();
      }
    } catch { /* a line of another kind */ }
  }

  _logLine(line) {
    this._log.push(line);
    if (this._log.length > LOG_LINES_KEPT) this._log.shift();
  }

  // Once launched, the child and its pipes keep the runner alive only while a call is in flight.
  letRunnerEnd() {
    this.child.unref();
    this._pipe.unref();
    this.child.stderr.unref();
  }

  logTail(count = LOG_LINES_SHOWN) {
    return this._log.slice(-count);
  }

  logText() {
    return `Last log lines:\n  ${this.logTail().join('\n  ')}`;
  }

  // Before the endpoint exists nothing else bounds the wait: the only timer, cleared once told.
  async started() {
    if (this.baseUrl) return;
    const address = new Promise(done => { this._onAddress = done; });
    let timer;
    const timeout = new Promise(done => { timer = setTimeout(() => done('timeout'), START_TIMEOUT_MS); });
    const outcome = await Promise.race([address, this.exit, timeout]);
    clearTimeout(timer);
    if (outcome === 'timeout' || !this.baseUrl) {
      const why = outcome === 'timeout' ? 'did not open its automation endpoint in time'
        : outcome?.error ? `could not start (${outcome.error.message})`
          : `ended at start (exit code ${outcome?.code}, signal ${outcome?.signal})`;
      throw new LumoError(`lumo-debug ${why}.\n${this.logText()}`, { logTail: this.logTail() });
    }
  }

  // How lumo-debug ended, when it does within the time; null when not.
  async exitWithin(ms) {
    let timer;
    const late = new Promise(done => { timer = setTimeout(() => done(null), ms); });
    try {
      return await Promise.race([this.exit, late]);
    } finally {
      clearTimeout(timer);
    }
  }

  // Its end is waited for: the runner stays until then.
  keepRunner() {
    this.child.ref();
  }

  async kill() {
    this.child.kill('SIGKILL');
    await this.exit;
    this.removeWorkDir();
  }

  // Asks lumo-debug to quit, and kills it when it has not within five seconds.
  async terminate() {
    this.child.kill('SIGTERM');
    if (await this.exitWithin(5000)) this.removeWorkDir();
    else await this.kill();
  }

  removeWorkDir() {
    rmSync(this.workDir, { recursive: true, force: true });
    temporaryFolders.delete(this.workDir);
  }
}
