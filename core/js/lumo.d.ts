// Declarations of the Lumo bridge for page scripts: the callback form `lumo.exec`, the Promise form
// `lumo.call` and `lumo.send` for actions that never answer, and every plugin's actions with their
// arguments by position and their answers. Reference: docs/plugins.md.
//
// Service names come from the application's container.xml; `Lumo.Services` maps the conventional
// names to plugin classes. An application that maps other names adds them:
//
//     declare global { namespace Lumo { interface Services { Store: Lumo.Plugins.CDVHashmap } } }

declare namespace Lumo {
    /** Any value JSON can carry. */
    type JsonValue = string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };

    /**
     * A text holding compact JSON whose parsed shape is `T`. Plugins answer many structured results as
     * such text; the page parses it itself: `const info: Lumo.Parsed<typeof text> = JSON.parse(text)`.
     */
    type JsonText<T> = string & { readonly __jsonShape?: T };
    /** The parsed shape of a `JsonText`. */
    type Parsed<Text> = Text extends JsonText<infer T> ? T : never;

    /** An action that answers once: `lumo.call` resolves with `Answer`. */
    interface Answering<Args extends unknown[], Answer> {
        readonly args: Args;
        readonly answer: Answer;
        readonly answers: true;
    }
    /** An action that never answers: sent with `lumo.send`. */
    interface Silent<Args extends unknown[]> {
        readonly args: Args;
        readonly answers: false;
    }
    type Action = Answering<any[], unknown> | Silent<any[]>;

    /** Statuses of the bridge's results. */
    const enum Status {
        NO_RESULT = 0,
        OK = 1,
        CLASS_NOT_FOUND = 2,
        ILLEGAL_ACCESS = 3,
        INSTANTIATION_ERROR = 4,
        MALFORMED_URL = 5,
        IO_ERROR = 6,
        INVALID_ACTION = 7,
        JSON_ERROR = 8,
        ERROR = 9,
    }

    /** The rejection of `lumo.call`: an `ERROR` result, or a service or action that nothing takes. */
    interface CallError extends Error {
        name: 'LumoError';
        /** 2 (no plugin class for the service), 7 (no such action), 9 (the plugin's `ERROR`)... */
        status: number;
        /** The status text, such as "Class not found", "Invalid action" or "Error". */
        statusText: string;
        /** The result's message as sent; `message` is this text, or its JSON text when it is no text. */
        result: unknown;
        service: string;
        action: string;
    }

    /** The answer of `HttpRequestPlugin.ajax`, on success and on failure. */
    interface AjaxAnswer {
        /** The status code in decimal; "0" when no response came. */
        code: string;
        /** The body as UTF-8 text, or the error's full description. */
        returnValue: string;
    }
    /** The answer of `TimeTaskPlugin.taskStart` and `taskStop` (both answer `OK`; read "status"). */
    interface TaskAnswer {
        /** The id as the page gave it. */
        id: string;
        status: 'success' | 'fail';
        /**
         * "" on success, else "已经存在该任务", "指定的任务不存在", "任务需要文本的\"id\"和\"taskAction\"" or
         * "页面不在页面控制器中，无法启动任务".
         */
        desc: string;
    }
    type NumberOrText = number | string;

    namespace Plugins {
        interface CDVPage {
            loadUrl: Silent<[page: { url: string; slideType?: string; params?: JsonValue }]>;
            back: Silent<[callbackScript?: string | null]>;
            refresh: Silent<[]>;
            getPageParams: Answering<[], JsonText<JsonValue>>;
            getCurrentUri: Answering<[], string>;
        }
        interface NativeBroadCast {
            registerReceiver: Silent<[name: string]>;
            removeReceiver: Silent<[name: string]>;
            cleanReceiver: Silent<[]>;
        }
        interface HttpRequestPlugin {
            ajax: Answering<
                [
                    url: string,
                    parameters: JsonValue,
                    method: 'GET' | 'POST' | 'get' | 'post' | string,
                    unused: unknown,
                    contentType: '' | 'application/json' | string,
                    headers: Record<string, string>,
                    timeoutMilliseconds: NumberOrText,
                ],
                JsonText<AjaxAnswer>
            >;
        }
        interface CDVSSOPlugin {
            login: Answering<
                [
                    credentials: {
                        username: string;
                        password: string;
                        clientId?: string;
                        clientSecret?: string;
                        ssoServerUrl?: string;
                    },
                ],
                JsonText<Record<string, string>>
            >;
            isLogined: Answering<[], 'true'>;
            logout: Answering<[], 'success'>;
            loginTicket: Answering<[], ''>;
            serviceTicket: Answering<[], ''>;
            refreshToken: Answering<[], ''>;
        }
        interface CDVHashmap {
            set: Answering<[name: string, key: string, value: JsonValue], 'OK'>;
            /** One member per requested key (null when absent); null when there is no map. */
            get: Answering<[name: string, keys: string[]], Record<string, JsonValue> | null>;
            readKeys: Answering<[name: string], string[] | null>;
            readValues: Answering<[name: string], JsonValue[] | null>;
            readAll: Answering<[name: string], Record<string, JsonValue> | null>;
            remove: Answering<[name: string, keys: string[]], 'OK'>;
            clear: Answering<[name: string], 'OK'>;
        }
        interface CDVSettingPlugin {
            set: Answering<[key: string, value: JsonValue], 'OK'>;
            /** The stored value, of its own kind, or the default unchanged. */
            get: Answering<[key: string, defaultValue?: JsonValue], JsonValue>;
            remove: Silent<[key: string]>;
            clear: Silent<[]>;
            load: Answering<[], JsonText<Record<string, JsonValue>>>;
        }
        /** Relative paths are refused: `ERROR` "The path must be absolute: <path>". */
        interface FilePlugin {
            getImageInfo: Answering<[source: string], JsonText<{ size: string; width: string; height: string }>>;
            imageCompress: Answering<
                [options: { source: string; savePath: string; isSaved?: boolean; width?: number; height?: number }],
                string
            >;
            readAsString: Answering<[path: string], string>;
            writeAsString: Answering<[path: string, text: string], 'ok'>;
            removeFile: Answering<[path: string], 'ok'>;
        }
        /** Actions that never answer still answer `ERROR` for bad arguments, seen with `lumo.exec`. */
        interface CDVExtendApp {
            hint: Silent<[text: string]>;
            progressStart: Silent<[label: string, details?: string | null, blocking?: boolean | number]>;
            progressStop: Silent<[]>;
            isExistApp: Answering<[url: string], boolean>;
            runApp: Silent<[url: string]>;
            getInfo: Answering<
                [],
                /** A member whose key Info.plist lacks is left out. */
                JsonText<{ id?: string; versionCode?: string; versionName?: string; appName?: string }>
            >;
            getSize: Answering<[], JsonText<{ width: number; height: number }>>;
            setVariable: Silent<[key: string, value: JsonValue]>;
            /** The stored value, of its own kind, or null. */
            getVariable: Answering<[key: string], JsonValue>;
            openFile: Answering<[path: string], 'ok'>;
            getAppDirectoryEntry: Answering<
                [],
                JsonText<{ home: string; documents: string; caches: string; tmp: string }>
            >;
            exit: Silent<[]>;
            getSimInfo: Silent<[]>;
        }
        /** `ERROR` "定位失败，请检查定位服务是否开启" when no fix comes within 30 seconds. */
        interface LocationPlugin {
            location: Answering<
                [],
                JsonText<{ latitude: string; longitude: string; locFrom: 'native'; locType: 'gps' }>
            >;
        }
        interface LocalNotification {
            notify: Silent<
                [
                    alertAction: string,
                    alertBody: string,
                    hasDisappearTime: boolean | number | string,
                    disappearTime: JsonValue,
                    functionName: string,
                    functionParameters: JsonValue,
                ]
            >;
        }
        interface CDVPhonePlugin {
            sms: Silent<[recipients?: string, message?: string]>;
            dial: Silent<[number: string]>;
        }
        interface CDVRotation {
            /** "portrait"; any other text reads as landscape. */
            setRotation: Silent<[orientation: 'portrait' | 'landscape']>;
        }
        /**
         * The Promise stays pending when the user cancels a panel: nothing answers then. Bad arguments
         * reject at once with `ERROR` and show no panel.
         */
        interface FormatDatePicker {
            /** `month` and `day` of the preset count from 0; the answer's count from 1. */
            date: Answering<
                [
                    current: { year: NumberOrText; month?: NumberOrText; day?: NumberOrText },
                    unused: unknown,
                    range: { minYear: NumberOrText; maxYear: NumberOrText },
                ],
                JsonText<{ year: string; month: string; day: string; full: string }>
            >;
            /** The format keeps the hour ("H", either case) and the minute ("m"); one without the hour is refused. */
            time: Answering<
                [defaultTime?: { hour?: NumberOrText; minute?: NumberOrText } | null, format?: string],
                JsonText<{ hour: string; minute?: string; full: string }>
            >;
            oneSelect: Answering<
                [items: { key: string; value: string }[], selectedKey?: string],
                JsonText<{ key: string; value: string }>
            >;
        }
        interface TimeTaskPlugin {
            taskStart: Answering<
                [
                    task: {
                        id: string;
                        maxCount: number;
                        taskAction: string;
                        loopTime: number;
                        isImmediate: boolean;
                    },
                ],
                JsonText<TaskAnswer>
            >;
            taskStop: Answering<[id: string], JsonText<TaskAnswer>>;
        }
        /** The Promise stays pending when the user cancels; `ERROR` "No camera is available." without one. */
        interface BarcodeScannerPlugin {
            scan: Answering<[], string>;
        }
        /** The Promise stays pending when the user goes back; `ERROR` "No camera is available." without one. */
        interface ScannerPlugin {
            scan: Answering<[], string>;
        }
    }

    /** Service names of container.xml to plugin classes; extend it for other names. */
    interface Services {
        Page: Plugins.CDVPage;
        BroadCast: Plugins.NativeBroadCast;
        HttpRequest: Plugins.HttpRequestPlugin;
        SSO: Plugins.CDVSSOPlugin;
        Hashmap: Plugins.CDVHashmap;
        Setting: Plugins.CDVSettingPlugin;
        File: Plugins.FilePlugin;
        ExtendApp: Plugins.CDVExtendApp;
        Location: Plugins.LocationPlugin;
        Notification: Plugins.LocalNotification;
        Phone: Plugins.CDVPhonePlugin;
        Rotation: Plugins.CDVRotation;
        Picker: Plugins.FormatDatePicker;
        TimeTask: Plugins.TimeTaskPlugin;
        BarcodeScanner: Plugins.BarcodeScannerPlugin;
        Scanner: Plugins.ScannerPlugin;
    }

    type ActionsOf<S extends keyof Services> = Services[S];
    /** The actions of a service that answer. */
    type AnsweringAction<S extends keyof Services> = {
        [A in keyof ActionsOf<S>]: ActionsOf<S>[A] extends { answers: true } ? A : never;
    }[keyof ActionsOf<S>];
    /** The actions of a service that never answer. */
    type SilentAction<S extends keyof Services> = {
        [A in keyof ActionsOf<S>]: ActionsOf<S>[A] extends { answers: false } ? A : never;
    }[keyof ActionsOf<S>];
    type ArgsOf<S extends keyof Services, A> = ActionsOf<S>[A & keyof ActionsOf<S>] extends { args: infer P }
        ? P extends unknown[]
            ? P
            : never
        : never;
    type AnswerOf<S extends keyof Services, A> = ActionsOf<S>[A & keyof ActionsOf<S>] extends { answer: infer R }
        ? R
        : never;

    interface Bridge {
        /**
         * Sends one command; `success` gets the message of an `OK` result, `error` that of any other.
         * Commands that reach no plugin or no action are logged by the container and never answered.
         */
        exec(
            service: string,
            action: string,
            args?: unknown[],
            success?: (message: any) => void,
            error?: (message: any) => void,
        ): void;
        /**
         * Sends one command to an action that answers. Resolves with the message of `OK`; rejects with
         * a `Lumo.CallError` for `ERROR`, a service that no class takes (status 2) or a missing action
         * (status 7).
         */
        call<S extends keyof Services, A extends AnsweringAction<S>>(
            service: S,
            action: A,
            ...args: ArgsOf<S, A>
        ): Promise<AnswerOf<S, A>>;
        /** Sends one command to an action that never answers. */
        send<S extends keyof Services, A extends SilentAction<S>>(service: S, action: A, ...args: ArgsOf<S, A>): void;
    }
}

/** The bridge, ready before the page's own scripts run. */
declare var lumo: Lumo.Bridge;

interface Window {
    lumo: Lumo.Bridge;
    /** Defined by a page that registers broadcast receivers: name and data (compact JSON, or "(null)"). */
    nativeCallback?: (name: string, data: string) => void;
}
