declare const lumo: { exec(service: string, action: string, args: unknown[], success?: (message: any) => void, error?: (message: any) => void): void };
