import type { ChildProcess } from 'node:child_process';
import type { Page } from 'puppeteer-core';

export interface LaunchOptions {
  /** The application folder; the sample application by default. */
  app?: string;
  /** The application's home; a fresh one by default. */
  home?: string;
  device?: 'phone' | 'tablet';
  /** The page engine (lumo-debug --engine); LUMO_ENGINE, else QtWebEngine, by default. */
  engine?: 'qtwebengine' | 'chromium';
  /** A fixed position, an NMEA log file, or 'off'. */
  location?: { latitude: number; longitude: number } | string;
  /** A picture file or a folder of pictures standing in for the camera. */
  camera?: string;
  /** false: no debug button over the pages (screenshots without it). */
  debugButton?: boolean;
  /** An X display (such as ':99'): lumo-debug shows its window there instead of running headless. */
  display?: string;
  /** More lumo-debug arguments. */
  args?: string[];
  /** More environment variables. */
  env?: Record<string, string>;
  /** The lumo-debug executable; else LUMO_DEBUG, the repository's build tree, then PATH. */
  executable?: string;
  /** How long actions (tap, select, type) and waits wait for their target; 5000 by default. */
  timeoutMs?: number;
  /** Where failure screenshots go; lumo-test-artifacts in the working folder by default. */
  artifactsDir?: string;
}

export interface ActionOptions {
  /** How long to wait for the target; the launch's timeoutMs by default. */
  timeoutMs?: number;
}

// --- made from app/automation/schema/automation.json by scripts/generate-from-schema.mjs: edit the schema, not this block ---
export type Role =
  | 'button' | 'text' | 'textField' | 'wheel' | 'sheet' | 'alert' | 'overlay' | 'menuItem' | 'statusMessage' | 'debugButton' | 'webPage';
export interface Point {
  x: number;
  y: number;
}
export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}
export interface Size {
  width: number;
  height: number;
}
export interface ScreenElement {
  id: string;
  role: Role;
  name: string;
  text: string;
  rect: Rect;
  enabled: boolean;
  /** Text fields: the text; wheels: the selected row's text. */
  value?: string;
  /** Wheels: the row texts. */
  rows?: string[];
}
export interface PageEntry {
  index: number;
  url: string;
  title: string;
  /** The page's id, readable in the page as lumo.pageId. */
  pageId: string;
  loading: boolean;
  /** The DevTools target id of the page's web view, once its first document has loaded (null before). */
  targetId: string | null;
}
export interface Status {
  app: { name: string; identifier: string; folder: string; home: string };
  device: string;
  screen: Size;
  pages: PageEntry[];
  screens: string[];
  camera: string;
  /** The port the pages' DevTools are relayed from: the inspector's when it is open on QtWebEngine, the endpoint's own on the Chromium engine; null when none. */
  devtools: number | null;
}
export interface FoundLocator {
  kind: 'native' | 'page';
  locator?: { role: Role; name: string } | Point;
  /** In a page: what a click there records. */
  selector?: string;
  /** In a page: the element itself (what a check reads). */
  checkSelector?: string;
  text: string;
  rect: Rect;
  /** The locator as the recorder writes it into a test. */
  written: string;
}
export interface NetworkConditions {
  offline: boolean;
  latencyMs: number;
  downloadKbps: number;
  uploadKbps: number;
}
export interface NetworkRouteEntry {
  id: number;
  url: string;
  method: string | null;
  times: number | null;
  kind: 'response' | 'abort' | 'hold';
}
export interface ErrorAnswer {
  error: string;
}
export type AbortReason = 'failed' | 'timedOut' | 'offline' | 'refused';
interface EventBase { seq: number; time: number }
export type LumoEvent = EventBase & (
  | { type: 'console'; page: string; level: 'info' | 'warning' | 'error'; text: string; source?: string; line?: number }
  | { type: 'log'; text: string; level?: 'debug' | 'info' | 'warning' | 'error' }
  | { type: 'pagePushed'; index: number; url: string; pageId: string }
  | { type: 'pagePopped'; index: number; pageId: string }
  | { type: 'pageLoaded'; pageId: string; url: string; targetId?: string }
  | { type: 'screenShown'; screen: string; settled: boolean }
  | { type: 'screenClosed'; screen: string; settled: boolean }
  | { type: 'notice'; appName: string; summary: string; body: string; actions: string[]; hints: Record<string, unknown>; data: Record<string, unknown> | null; expireTimeoutMs: number }
  | { type: 'urlOpened'; url: string }
  | { type: 'broadcast'; name: string; object: unknown; data: Record<string, unknown> | null }
  | { type: 'reset'; home: string }
  | NetworkEvent
);
export type EventType = LumoEvent['type'];
export type NetworkEvent =
  | { type: 'request'; id: number; method: string; url: string; headers: Record<string, string>; plugin: string; action: string; page: string; body?: string; bodyBase64?: string; bodySize: number }
  | { type: 'response'; id: number; method: string; url: string; status: number; headers: Record<string, string>; plugin: string; action: string; page: string; timings: { totalMs: number }; body?: string; bodyBase64?: string; bodySize: number }
  | { type: 'requestFailed'; id: number; method: string; url: string; plugin: string; action: string; page: string; error: string; code: number; domain: string; timings: { totalMs: number } }
  | { type: 'requestHeld'; id: number; route: number; method: string; url: string; plugin: string; action: string; page: string }
  | { type: 'network'; offline: boolean; latencyMs: number; downloadKbps: number; uploadKbps: number };
/** Every route of the endpoint: what it takes (body members and query items) and what it answers. */
export interface Routes {
  'GET /status': { request: Record<string, never>; answer: Status };
  'GET /screen': { request: Record<string, never>; answer: { elements: ScreenElement[] } };
  'POST /tap': { request: { id?: string; name?: string; role?: string; x?: number; y?: number; timeoutMs?: number }; answer: { tapped: ScreenElement | Point } };
  'POST /swipe': { request: { from: Point; to: Point; durationMs?: number }; answer: { swiped: { from: Point; to: Point } } };
  'POST /select': { request: { id?: string; name?: string; value?: string; row?: number; timeoutMs?: number }; answer: { row: number; value: string } };
  'POST /type': { request: { id?: string; name?: string; text: string; timeoutMs?: number }; answer: { value: string } };
  'POST /back': { request: Record<string, never>; answer: { pages: PageEntry[] } };
  'POST /wait': { request: { name?: string; role?: string; text?: string; page?: string; gone?: boolean; settled?: boolean; timeoutMs?: number }; answer: { ok: boolean } };
  'GET /screenshot': { request: { timeoutMs?: number }; answer: Uint8Array };
  'GET /events': { request: { after?: number; timeoutMs?: number }; answer: { events: LumoEvent[]; last: number } };
  'POST /location': { request: { latitude?: number; longitude?: number; off?: boolean }; answer: { location: 'off' } | { latitude: number; longitude: number } };
  'POST /camera': { request: { path?: string; none?: boolean }; answer: { camera: string } };
  'POST /orientation': { request: { orientation: 'portrait' | 'landscape' }; answer: { orientation: 'portrait' | 'landscape'; screen: Size } };
  'POST /broadcast': { request: { name: string; object?: unknown; data?: Record<string, unknown> }; answer: { posted: string } };
  'POST /reset': { request: { home?: string }; answer: { home: string; pages: PageEntry[] } };
  'POST /locatorAt': { request: { x: number; y: number }; answer: FoundLocator };
  'POST /route': { request: { url: string; method?: string; times?: number; response?: { status?: number; headers?: Record<string, unknown>; body?: string; bodyBase64?: string; file?: string; delayMs?: number }; abort?: AbortReason; hold?: true }; answer: NetworkRouteEntry };
  'DELETE /route/ID': { request: Record<string, never>; answer: { removed: string } };
  'DELETE /routes': { request: Record<string, never>; answer: { removed: number } };
  'POST /request/ID': { request: { response?: { status?: number; headers?: Record<string, unknown>; body?: string; bodyBase64?: string; file?: string; delayMs?: number }; continue?: boolean; abort?: AbortReason }; answer: { id: string; answered: 'response' | 'abort' | 'continue' } };
  'GET /network': { request: Record<string, never>; answer: NetworkConditions };
  'POST /network': { request: { offline?: boolean; latencyMs?: number; downloadKbps?: number; uploadKbps?: number }; answer: NetworkConditions };
  'GET /har': { request: Record<string, never>; answer: Record<string, unknown> };
}
// --- end of the block the schema makes ---

export type Target = string | { id: string } | { name: string; role?: Role } | { x: number; y: number };
export type WheelTarget = string | { id: string } | { name: string };

export interface WaitCondition {
  name?: string;
  role?: Role;
  /** Part of an element's text or name. */
  text?: string;
  /** A regular expression on the top page's URL. */
  page?: string | RegExp;
  /** Wait until it is gone instead. */
  gone?: boolean;
  /** And until the screen has come to rest. */
  settled?: boolean;
}

export interface RouteResponse {
  status?: number;
  headers?: Record<string, string>;
  /** Text, or any other value sent as JSON. */
  body?: unknown;
  json?: unknown;
  bodyBase64?: string;
  /** A file whose bytes are the body. */
  file?: string;
  delayMs?: number;
}
export interface RoutedRequest {
  id?: number;
  method: string;
  url: string;
  headers?: Record<string, string>;
  body?: string;
  /** Native requests name their plugin, action and page. */
  plugin?: string;
  action?: string;
  page?: string;
  side: 'native' | 'page';
}
export interface RouteControl {
  continue(): void;
  abort(reason?: AbortReason): void;
  fulfill(response: RouteResponse): void;
}
export type RouteHandler = (request: RoutedRequest, route: RouteControl) =>
  RouteResponse | void | Promise<RouteResponse | void>;
export type UrlPattern = string | RegExp;

export class LumoError extends Error {
  status?: number;
  /** A screenshot taken when the call failed. */
  screenshot?: string;
  logTail: string[];
}

export class Lumo {
  readonly process: ChildProcess;
  readonly baseUrl: string;
  /** The engine's inspector port when the launch opened it (args: ['--remote-debugging', PORT]); on QtWebEngine it has no token, on the Chromium engine it asks for the automation token. */
  readonly devtoolsPort: number | undefined;
  /** The engine the pages run in. */
  readonly engine: 'qtwebengine' | 'chromium';
  readonly timeoutMs: number;
  readonly artifactsDir: string;
  logTail(count?: number): string[];
  status(): Promise<Status>;
  screen(): Promise<ScreenElement[]>;
  page(index?: number): Promise<Page>;
  /** The Playwright Page of a page of the stack, through the DevTools relay; needs playwright-core. */
  playwrightPage(index?: number): Promise<import('playwright-core').Page>;
  tap(target: Target, options?: ActionOptions): Promise<unknown>;
  swipe(from: { x: number; y: number }, to: { x: number; y: number }, durationMs?: number): Promise<unknown>;
  select(wheel: WheelTarget, value: string | number, options?: ActionOptions): Promise<{ row: number; value: string }>;
  type(field: WheelTarget, text: string, options?: ActionOptions): Promise<{ value: string }>;
  back(): Promise<unknown>;
  locatorAt(x: number, y: number): Promise<FoundLocator>;
  waitFor(condition: string | WaitCondition, options?: { timeoutMs?: number }): Promise<unknown>;
  events(options?: { after?: number }): Promise<LumoEvent[]>;
  waitForEvent<T extends EventType>(type: T, predicate?: (event: Extract<LumoEvent, { type: T }>) => boolean,
                                    options?: { timeoutMs?: number }): Promise<Extract<LumoEvent, { type: T }>>;
  screenshot(path: string): Promise<string>;
  setLocation(latitude: number | null | 'off', longitude?: number): Promise<unknown>;
  setCamera(path: string | null): Promise<unknown>;
  rotate(orientation: 'portrait' | 'landscape'): Promise<unknown>;
  broadcast(name: string, options?: { object?: unknown; data?: Record<string, unknown> }): Promise<unknown>;
  reset(options?: { home?: string }): Promise<unknown>;
  close(): Promise<void>;
  route(url: UrlPattern, answer: RouteResponse | { abort: AbortReason } | { hold: true } | RouteHandler,
        options?: { method?: string; times?: number }): Promise<{ id: number; remove(): Promise<unknown> }>;
  unroute(id: number): Promise<unknown>;
  unrouteAll(): Promise<unknown>;
  answerRequest(id: number, answer: { response: RouteResponse } | { continue: true } | { abort: AbortReason }):
    Promise<unknown>;
  waitForRequest(urlOrPredicate: UrlPattern | ((event: Extract<LumoEvent, { type: 'request' }>) => boolean),
                 options?: { timeoutMs?: number }): Promise<Extract<LumoEvent, { type: 'request' }>>;
  waitForResponse(urlOrPredicate: UrlPattern | ((event: Extract<LumoEvent, { type: 'response' }>) => boolean),
                  options?: { timeoutMs?: number }): Promise<Extract<LumoEvent, { type: 'response' }>>;
  requests(): Promise<Extract<LumoEvent, { type: 'request' }>[]>;
  setNetwork(conditions: Partial<NetworkConditions>): Promise<NetworkConditions>;
  har(path: string): Promise<string>;
}

export function launch(options?: LaunchOptions): Promise<Lumo>;
/** The lumo-debug that launch() would run; throws a LumoError naming every place looked at when none. */
export function defaultExecutable(): string;
export function findExecutable(options?: { executable?: string; env?: Record<string, string | undefined>;
                                          repository?: string }): string;
